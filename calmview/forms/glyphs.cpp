#include "forms/glyphs.h"

#include "forms/svg_icon_engine.h"

#include <QHash>

namespace {

// Image index -> artwork. The indexes are those the commands carry; 50 is the batch's
// glyph while it runs ("Stop").
const QHash<int, QString> &GlyphFiles() {
    static const QHash<int, QString> files{
        {0, QStringLiteral("cut")},
        {1, QStringLiteral("copy")},
        {2, QStringLiteral("paste")},
        {4, QStringLiteral("redo")},
        {6, QStringLiteral("new")},
        {7, QStringLiteral("open")},
        {8, QStringLiteral("save")},
        {10, QStringLiteral("preferences")},
        {15, QStringLiteral("undo")},
        {16, QStringLiteral("remove_from_list")},
        {17, QStringLiteral("first")},
        {25, QStringLiteral("last")},
        {26, QStringLiteral("next")},
        {28, QStringLiteral("prev")},
        {32, QStringLiteral("hsb_rgb")},
        {37, QStringLiteral("no_grain_filter")},
        {39, QStringLiteral("zoom_in")},
        {41, QStringLiteral("zoom_out")},
        {44, QStringLiteral("center")},
        {50, QStringLiteral("stop")},
        {53, QStringLiteral("remove_flicker")},
        {54, QStringLiteral("play_interlaced")},
        {55, QStringLiteral("do_for_all")},
    };
    return files;
}

} // namespace

// The artwork lives in a static library, whose resources are registered by hand (outside any
// namespace, as Qt requires).
static void EnsureResources() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(glyphs);
        return true;
    }();
    (void)registered;
}

QString GlyphResource(int imageIndex) {
    const auto found = GlyphFiles().constFind(imageIndex);
    if (found == GlyphFiles().constEnd()) {
        return QString();
    }
    return QStringLiteral(":/glyphs/%1.svg").arg(*found);
}

QIcon GlyphIcon(int imageIndex) {
    EnsureResources();
    const QString resource = GlyphResource(imageIndex);
    if (resource.isEmpty()) {
        return QIcon();
    }
    return QIcon(new SvgIconEngine(resource));
}

QIcon ApplicationIcon() {
    EnsureResources();
    return QIcon(new SvgIconEngine(QStringLiteral(":/glyphs/calmview.svg")));
}
