#pragma once

namespace hf {

// The main window's three nested tab sets, as the core names them when it selects a page.
enum class TabSet { SSTab1, SSTab2, SSTab3 };

} // namespace hf
