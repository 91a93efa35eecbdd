/*
 * Holds the process's gate as an atomic pointer, without owning what it points to.
 */
#include "platform/table_gate.h"

#include <atomic>

namespace zatrax::platform {
namespace {

std::atomic<TableGate*> gate{nullptr};

}  // namespace

void setTableGate(TableGate* g) { gate.store(g); }

TableGate* tableGate() { return gate.load(); }

}  // namespace zatrax::platform
