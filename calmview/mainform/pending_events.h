#pragma once

#include "filter/event_pump.h"

#include <QCoreApplication>

// Lets the window handle what is pending (repaints, the batch's Stop) once per filter row.
class PendingEvents : public calmview::EventPump {
  public:
    void ProcessPendingEvents() override { QCoreApplication::processEvents(); }
};
