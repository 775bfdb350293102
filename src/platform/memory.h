#pragma once

namespace krestal::platform {

// Keeps memory that the program frees in the process for its next use instead
// of handing it back to the system at once. A reload of a large business builds
// tens of megabytes of records and drops the previous ones; without this, every
// reload has the system map and clear those pages again, which costs more than
// reading the data. Called once at start.
void keep_freed_memory_for_reuse();

}  // namespace krestal::platform
