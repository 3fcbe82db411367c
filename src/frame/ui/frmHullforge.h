#pragma once

#include <QMainWindow>

namespace hf {

// The main window.
class frmHullforge : public QMainWindow {
    Q_OBJECT
public:
    explicit frmHullforge(QWidget *parent = nullptr);
};

} // namespace hf
