/*
 * Defines the shared pool table, zeroed so that each slot starts out empty.
 */
#include "webcore/pool_table.h"

extern "C" {

pool_table_entry poolTable[POOL_TABLE_SIZE] = {};

}  // extern "C"
