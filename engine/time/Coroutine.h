#pragma once
// The coroutine library under one name, cw::coro. Toolchains whose standard library has only the
// experimental header (the browser build's) get the same names from there.
#if __has_include(<coroutine>)
#include <coroutine>
namespace cw {
namespace coro = std;
}
#else
#pragma clang diagnostic ignored "-Wdeprecated-experimental-coroutine"
#include <experimental/coroutine>
namespace cw {
namespace coro = std::experimental;
}
#endif
