/*
 * Builds, reuses and frees the brush engine's byte tables of random draws; a table built earlier
 * is kept as it is when its length, limit and seed match the request.
 */
#include "brush/random_tables.h"

#include <new>

#include "core/alloc.h"

namespace calv {

bool MakeRandArrayByte(RandomGenerator& random, uint32_t randomSeed, RandomByteTable& table, int32_t limit,
                       int32_t length) {
    const int32_t seed = int32_t(randomSeed);
    if (table.data && table.length == length && table.limit == limit && table.seed == seed) return true;
    DeleteRandArrayByte(table);
    // A negative length or a limit of 0 or less leaves the table empty but still reports success;
    // false comes only from a failed allocation.
    if (length < 0 || limit <= 0) return true;
    random.seed(randomSeed);
    try {
        table.data = AllocateBlock<uint8_t>(std::size_t(length));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int32_t i = 0; i < length; ++i) table.data[size_t(i)] = uint8_t(random.draw() % limit);
    table.length = length;
    table.limit = limit;
    table.seed = seed;
    return true;
}

void DeleteRandArrayByte(RandomByteTable& table) { table.data.reset(); }

}  // namespace calv
