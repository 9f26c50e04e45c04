#pragma once

#include <QHash>
#include <QIconEngine>
#include <QPixmap>
#include <QString>

// Renders an SVG file at exactly the pixel size asked for, so that icons are sharp on any
// screen. Disabled icons are greyed by the current style.
class SvgIconEngine : public QIconEngine {
  public:
    explicit SvgIconEngine(QString fileName);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override;
    QIconEngine *clone() const override;
    QString key() const override;
    bool isNull() override;

  private:
    QString FileName;
    QHash<QString, QPixmap> Rendered;
};
