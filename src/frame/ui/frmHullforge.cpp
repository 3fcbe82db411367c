#include "frame/ui/frmHullforge.h"

namespace hf {

frmHullforge::frmHullforge(QWidget *parent) : QMainWindow(parent)
{
    setObjectName("frmHullforge");
}

} // namespace hf
