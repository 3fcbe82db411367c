#pragma once

#include <QLabel>

namespace hf {

// A colour swatch: a plain filled box that reports a left click.
class Swatch : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

} // namespace hf
