#pragma once

namespace host_engine {

inline constexpr int kEngineAbiVersion = 1;

}  // namespace host_engine
