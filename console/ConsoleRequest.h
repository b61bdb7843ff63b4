// The console's own record of the request it is waiting for. Not the
// operation it asks for (LinkOperation): a disconnect is kind 2 here and
// operation 3 on the wire.
#pragma once

enum class ConsoleRequest : int {
    None = 0,
    Connect = 1,
    Disconnect = 2,
};
