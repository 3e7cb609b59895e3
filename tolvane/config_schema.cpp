// The field tables of the configuration records, and decoding content onto them.
#include <array>

#include "tolvane/config.h"
#include "yaml/decode.h"

namespace tolvane {
namespace {

// Maps the keys of a YAML document onto the fields of config and its nested records. Each field
// table pairs a key with a member and the type of its value, and each record type wraps one table,
// up to configType at the root. decodeConfig hands that root to the YAML decoder together with the
// record to fill.
extern const yaml::Type axisLabelsType;
extern const yaml::Type pointType;
extern const yaml::Type pointListType;

constexpr std::array axisLabelsFields{
    yaml::field<&AxisLabels::Top>("top", yaml::textType),
    yaml::field<&AxisLabels::Right>("right", yaml::textType),
    yaml::field<&AxisLabels::Bottom>("bottom", yaml::textType),
    yaml::field<&AxisLabels::Left>("left", yaml::textType),
};
constexpr std::array pointFields{
    yaml::field<&Point::Name>("name", yaml::textType),
    yaml::field<&Point::X>("x", yaml::int64Type),
    yaml::field<&Point::Y>("y", yaml::int64Type),
};
// This table refers to axisLabelsType and pointListType, which are defined further down, hence the
// extern declarations above.
constexpr std::array configFields{
    yaml::field<&config::Width>("width", yaml::int64Type),
    yaml::field<&config::Height>("height", yaml::int64Type),
    yaml::field<&config::Axis>("axis", axisLabelsType),
    yaml::field<&config::Points>("points", pointListType),
};

// constinit makes the compiler reject an initializer that needs code at startup, so these types
// are ready before any dynamic initialization.
constinit const yaml::Type axisLabelsType = yaml::recordType<AxisLabels>("tolvane::AxisLabels", axisLabelsFields);
constinit const yaml::Type pointType = yaml::recordType<Point>("tolvane::Point", pointFields);
constinit const yaml::Type pointListType =
    yaml::listType<std::vector<Point>>("std::vector<tolvane::Point>", pointType);
constinit const yaml::Type configType = yaml::recordType<config>("tolvane::config", configFields);

}  // namespace

std::optional<std::string> decodeConfig(std::string_view content, config& out,
                                        yaml::DecodeOptions options) {
  auto error = yaml::decodeDocument(content, configType, &out, out.texts, options);
  // A failed decode may have filled some fields already; assigning a fresh record clears them and
  // the text store together, so no view outlives its text.
  if (error) out = config{};
  return error;
}

}  // namespace tolvane
