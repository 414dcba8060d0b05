#pragma once
// What an upper layer gives a lower one at start-up (a table of calls, an interface, the running
// manager). Asked for before it is given, the program stops with the message: going on would call
// into nothing. Define one constinit, so that it is set before any constructor can ask for it.
#include <cstdio>
#include <cstdlib>

template <class T> class Installed {
  public:
    explicit constexpr Installed(const char* missing) : missing_(missing) {}

    void set(T* given) { given_ = given; }
    bool is(const T* given) const { return given_ == given; }
    T& get() const {
        if (!given_) {
            std::fprintf(stderr, "internal error: %s\n", missing_);
            std::abort();
        }
        return *given_;
    }

  private:
    T* given_ = nullptr;
    const char* missing_;
};
