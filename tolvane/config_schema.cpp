// The field tables of the configuration records, and decoding content onto them.
#include <array>
#include <cstddef>

#include "tolvane/config.h"
#include "yaml/decode.h"

namespace tolvane {
namespace {

// Maps configuration keys to record members through constant tables and decodes text by them.
// Decoding starts at configType, whose entries lead on to the axis and point types. These
// declarations come first because configFields refers to two of the types before they are defined.
extern const yaml::Type axisLabelsType;
extern const yaml::Type pointType;
extern const yaml::Type pointListType;

constexpr std::array axisLabelsFields{
    yaml::field("top", yaml::textType, offsetof(AxisLabels, Top)),
    yaml::field("right", yaml::textType, offsetof(AxisLabels, Right)),
    yaml::field("bottom", yaml::textType, offsetof(AxisLabels, Bottom)),
    yaml::field("left", yaml::textType, offsetof(AxisLabels, Left)),
};
constexpr std::array pointFields{
    yaml::field("name", yaml::textType, offsetof(Point, Name)),
    yaml::field("x", yaml::int64Type, offsetof(Point, X)),
    yaml::field("y", yaml::int64Type, offsetof(Point, Y)),
};
// The member texts has no entry here, so it is not a key; decodeConfig passes it separately.
constexpr std::array configFields{
    yaml::field("width", yaml::int64Type, offsetof(config, Width)),
    yaml::field("height", yaml::int64Type, offsetof(config, Height)),
    yaml::field("axis", axisLabelsType, offsetof(config, Axis)),
    yaml::field("points", pointListType, offsetof(config, Points)),
};

// constinit rejects run-time initialization, so static initialization order cannot expose an
// unbuilt type.
constinit const yaml::Type axisLabelsType = yaml::recordType<AxisLabels>("tolvane::AxisLabels", axisLabelsFields);
constinit const yaml::Type pointType = yaml::recordType<Point>("tolvane::Point", pointFields);
constinit const yaml::Type pointListType =
    yaml::listType<std::vector<Point>>("std::vector<tolvane::Point>", pointType);
constinit const yaml::Type configType = yaml::recordType<config>("tolvane::config", configFields);

}  // namespace

std::optional<std::string> decodeConfig(std::string_view content, config& out,
                                        yaml::DecodeOptions options) {
  // configType's offsets are relative to a config, so the type and the address must match.
  auto error = yaml::decodeDocument(content, configType, &out, out.texts, options);
  // Members set before the error are discarded together with the texts they may view.
  if (error) out = config{};
  return error;
}

}  // namespace tolvane
