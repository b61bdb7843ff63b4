// The console's own record of the request it is waiting for. Not the
// operation it asks for (LinkOperation): the two number a disconnect
// differently, so neither is ever passed for the other.
#pragma once

enum class ConsoleRequest : int {
    None = 0,
    Connect = 1,
    Disconnect = 2,
};
