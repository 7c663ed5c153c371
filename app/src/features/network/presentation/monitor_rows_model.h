#pragma once

#include "ui/ostrel/keyed_rows.h"

namespace ostrel::network {

// The monitor's keyed lists: cards, their destinations and an app's sheet.
using MonitorRowsModel = ui::KeyedRowsModel;
template <typename Row>
using MonitorKeyedRows = ui::KeyedRows<Row>;

}  // namespace ostrel::network
