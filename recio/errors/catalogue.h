// recio/errors/catalogue.h: the texts of the layer's error codes.
//
// Codes 10000 to LAYER_LAST are the layer's own (named in
// recio/units/error_codes.h): the catalogue's, 10000 to 10075, and the few
// past its end; each has one fixed text. Every other code is a platform code
// (platform/platform.h) with the layer's system error text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "recio/units/error_codes.h"

namespace recio::detail {

// The text of a layer code from 10000 to LAYER_LAST.
std::string_view catalogueText(std::int32_t code);

// The text a report shows for a platform code.
std::string systemErrorText(std::int32_t code);

}  // namespace recio::detail
