#pragma once
// The "none" value of integer fields: unread caches, unset volumes, uploads without a colour key.
#include <cstdint>

// 0x80000008 read as a signed number.
constexpr int32_t kNoneValue = static_cast<int32_t>(0x80000008u);
