#include "frame/ui/frmHullforge.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    hf::frmHullforge window;
    window.show();
    return app.exec();
}
