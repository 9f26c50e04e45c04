/*
 * Checks the glyph icons that the command table refers to. Every image index the table uses, plus
 * the batch's running glyph, must give a non-null icon that draws visibly at 16 pixels and differs
 * from every other index at 48 pixels. Further slots check rendering at device pixel ratio 2,
 * greying in the disabled mode, and that the application icon covers most of its area.
 */
#include "forms/glyphs.h"
#include "mainform/command_table.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QImage>
#include <QPixmap>
#include <QSet>
#include <QTest>

namespace {

// Counts only pixels with alpha above 128, so faint antialiased edges do not count as drawn; a 16
// by 16 glyph needs more than 20 of its 256 pixels.
int OpaquePixels(const QImage &image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
        }
    }
    return count;
}

} // namespace

class GlyphsTest : public QObject {
    Q_OBJECT

  private slots:
    void EveryCommandGlyphIsDrawnAndDistinct() {
        QList<int> indexes{50}; // the batch's glyph while it runs
        for (const CommandEntry &entry : CommandTable()) {
            if (entry.ImageIndex >= 0) {
                indexes << entry.ImageIndex;
            }
        }
        QSet<QByteArray> pictures;
        for (int index : indexes) {
            const QIcon icon = GlyphIcon(index);
            QVERIFY2(!icon.isNull(), qPrintable(QString::number(index)));
            const QImage small = icon.pixmap(QSize(16, 16)).toImage();
            QCOMPARE(small.size(), QSize(16, 16));
            QVERIFY2(OpaquePixels(small) > 20, qPrintable(QString::number(index)));
            const QImage large = icon.pixmap(QSize(48, 48)).toImage();
            const QByteArray bytes(reinterpret_cast<const char *>(large.constBits()),
                                   large.sizeInBytes());
            // The SHA-1 of the raw 48 by 48 bits stands for the picture, so two indexes with
            // identical artwork collapse into one set entry and make the size comparison below
            // fail.
            pictures.insert(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1));
        }
        // Each image index has its own artwork.
        QCOMPARE(pictures.size(), QSet<int>(indexes.begin(), indexes.end()).size());
        // Index 3 is expected to have no artwork, so its icon must be null.
        QVERIFY(GlyphIcon(3).isNull());
    }

    void SharpOnHighDensityScreens() {
        const QPixmap pixmap = GlyphIcon(39).pixmap(QSize(24, 24), 2.0);
        QCOMPARE(pixmap.size(), QSize(48, 48));
        QCOMPARE(pixmap.devicePixelRatio(), 2.0);
    }

    void DisabledGlyphsAreGreyed() {
        const QImage normal = GlyphIcon(7).pixmap(QSize(32, 32)).toImage();
        const QImage disabled = GlyphIcon(7).pixmap(QSize(32, 32), QIcon::Disabled).toImage();
        QVERIFY(normal != disabled);
    }

    void ApplicationIconIsDrawn() {
        const QImage image = ApplicationIcon().pixmap(QSize(64, 64)).toImage();
        QVERIFY(OpaquePixels(image) > 64 * 64 / 2);
    }
};

QTEST_MAIN(GlyphsTest)
#include "glyphs_test.moc"
