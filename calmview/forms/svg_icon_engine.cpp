/*
 * Turns one SVG file into pixmaps on demand, each drawn at the exact pixel size requested, with
 * the artwork centred and its proportions kept. paint and scaledPixmap both go through pixmap.
 * pixmap keeps a per-engine cache keyed by size and mode, so a repeated request returns the stored
 * image, and the icon state is ignored. Disabled images are drawn normally first and then passed
 * through the application style. clone copies only the file name, so the copy starts with an empty
 * cache.
 */
#include "forms/svg_icon_engine.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

SvgIconEngine::SvgIconEngine(QString fileName) : FileName(std::move(fileName)) {}

void SvgIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode,
                          QIcon::State state) {
    // The logical rect is multiplied by the device pixel ratio to ask for physical pixels. For
    // example, a 16x16 rect on a 2.0 screen renders 32x32, and setDevicePixelRatio then draws it
    // back at 16x16 logical.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    QPixmap image = pixmap(rect.size() * ratio, mode, state);
    image.setDevicePixelRatio(ratio);
    painter->drawPixmap(rect, image);
}

QPixmap SvgIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) {
    if (size.isEmpty()) {
        return QPixmap();
    }
    const QString cacheKey =
        QStringLiteral("%1x%2/%3").arg(size.width()).arg(size.height()).arg(int(mode));
    if (const auto found = Rendered.constFind(cacheKey); found != Rendered.constEnd()) {
        return *found;
    }

    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QSvgRenderer renderer(FileName);
    if (renderer.isValid()) {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        // Keep the artwork's proportions inside a frame of another shape.
        QSizeF drawn = renderer.defaultSize();
        // For example, 24x24 artwork in a 32x16 frame scales to 16x16, and the corner lands at
        // (8,0).
        drawn.scale(QSizeF(size), Qt::KeepAspectRatio);
        const QPointF corner((size.width() - drawn.width()) / 2.0,
                             (size.height() - drawn.height()) / 2.0);
        renderer.render(&painter, QRectF(corner, drawn));
    }
    QPixmap result = QPixmap::fromImage(canvas);
    // The style is only reached through the application object, so without qApp the disabled
    // pixmap is not greyed.
    if (mode == QIcon::Disabled && qApp) {
        QStyleOption option;
        option.palette = QApplication::palette();
        result = QApplication::style()->generatedIconPixmap(QIcon::Disabled, result, &option);
    }
    Rendered.insert(cacheKey, result);
    return result;
}

QPixmap SvgIconEngine::scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                                    qreal scale) {
    QPixmap result = pixmap(size, mode, state);
    // The size is rendered as given; scale only tags the pixmap's device pixel ratio.
    result.setDevicePixelRatio(scale);
    return result;
}

QIconEngine *SvgIconEngine::clone() const {
    return new SvgIconEngine(FileName);
}

QString SvgIconEngine::key() const {
    return QStringLiteral("CalmviewSvg");
}

bool SvgIconEngine::isNull() {
    return FileName.isEmpty();
}
