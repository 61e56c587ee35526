#pragma once

// The coroutine support the timed sequences use, under one name. Standard
// libraries that predate C++20's <coroutine> (the one of the browser build)
// carry the same types in <experimental/coroutine>.

#if __has_include(<coroutine>)
#include <coroutine>
namespace engine::coro {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
using std::suspend_never;
}  // namespace engine::coro
#else
#include <experimental/coroutine>
namespace engine::coro {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace engine::coro
#endif

namespace engine::coro {
// Symmetric transfer (an await_suspend that returns the coroutine to run
// next) needs tail calls; the browser build's compiler makes them wrongly
// (arguments passed by value through a this-adjusting call come out
// clobbered), so there await_suspend resumes the next coroutine itself and
// returns nothing. Sequences nest a few levels deep at most, so the stack
// that this takes stays small.
#if defined(__EMSCRIPTEN__)
using Transfer = void;
inline void transfer(coroutine_handle<> next) noexcept { next.resume(); }
#else
using Transfer = coroutine_handle<>;
inline coroutine_handle<> transfer(coroutine_handle<> next) noexcept { return next; }
#endif
}  // namespace engine::coro
