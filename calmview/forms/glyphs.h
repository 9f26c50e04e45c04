#pragma once

#include <QIcon>
#include <QString>

// The icon list of the main window. Commands name their glyph by image index; the glyphs are
// drawn from vector artwork shipped inside the program, so they are sharp at every size and
// device pixel ratio and need no icon theme.

// The glyph of an image index, or a null icon for an index without artwork.
QIcon GlyphIcon(int imageIndex);

// The resource path of the artwork of an image index; empty when there is none.
QString GlyphResource(int imageIndex);

// The program's own icon (window, about box).
QIcon ApplicationIcon();
