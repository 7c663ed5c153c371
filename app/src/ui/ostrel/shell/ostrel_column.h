#pragma once

namespace ostrel::ui {

// The widest the app's column of pages grows: a wider window centres it, and the sheets keep to
// it as well.
inline constexpr int kOstrelColumnMaxWidth = 560;

}  // namespace ostrel::ui
