// Items prepared on a few threads and taken up in their order on the
// calling thread: the reads and checks of changed files are independent and
// cost far more than what is done with them, which must keep path order.
#pragma once

#include <cstddef>
#include <functional>

#include "core/error.h"

namespace wick {

// Calls prepare(i) for each i below `count`, on helper threads and on the
// calling thread, and consume(i) on the calling thread in the order of i,
// each after its prepare(i) has returned. At most `window` items are
// prepared ahead of the last consumed, so a caller may keep them in
// `window` slots, item i in slot i % window. The first failure of consume
// is returned: no prepare starts after it, and no consume follows it.
// Helpers start only for enough items to pay for them; helpers that cannot
// start leave their share to the calling thread.
Status prepare_and_consume_in_order(std::size_t count, std::size_t window,
                                    const std::function<void(std::size_t)>& prepare,
                                    const std::function<Status(std::size_t)>& consume);

}  // namespace wick
