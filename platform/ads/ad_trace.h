#pragma once
// Internal: the `ad` trace event every request and every closing emits.
#include <nlohmann/json.hpp>
#include <string_view>

namespace sudsy::ads::detail {

void EmitAd(std::string_view request, std::string_view network, std::string_view outcome,
            nlohmann::json extra = nullptr);  // null: nothing more, and nothing allocated

}  // namespace sudsy::ads::detail
