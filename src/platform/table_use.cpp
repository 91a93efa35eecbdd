/*
 * Keeps the process's one observer pointer in an atomic, so setting and reading it need no lock.
 */
#include "platform/table_use.h"

#include <atomic>

namespace zatrax::platform {
namespace {

std::atomic<TableUseObserver*> observer{nullptr};

}  // namespace

void setTableUseObserver(TableUseObserver* o) { observer.store(o); }

TableUseObserver* tableUseObserver() { return observer.load(); }

}  // namespace zatrax::platform
