// The status-bar panel the working image writes its progress into: a plain decimal percentage
// (no percent sign) that the window draws as a bar.
#pragma once

#include <string>

namespace calmview {

class StatusPanel {
  public:
    virtual ~StatusPanel() = default;
    virtual void SetText(const std::string &text) = 0;
};

} // namespace calmview
