// Lets the user interface handle what is pending (repaints, clicks such as the batch's Stop)
// during a long filter run.  The window calls QCoreApplication::processEvents() here; programs
// without a user interface leave the working image's pump unset.
#pragma once

namespace calmview {

class EventPump {
  public:
    virtual ~EventPump() = default;
    virtual void ProcessPendingEvents() = 0;
};

} // namespace calmview
