// velcon-cli image: uploads the last picture of an imaging engine, saves it as BMP, RAW or PNG,
// and decodes the codes in it and measures its quality on request.
#include <cctype>
#include <cstdio>

#include "cli/command.h"
#include "tools/image_upload.h"
#include "tools/messages.h"
#include "tools/picture_decode.h"
#include "tools/picture_files.h"
#include "tools/picture_quality.h"
#include "tools/picture_size.h"
#include "tools/visible_text.h"

namespace {

constexpr const char* kUsage =
    "image [--size 640x480|752x480|1280x1024] [--ratio 1:1|1:4|1:16] [--out FILE.bmp|.raw|.png] "
    "[--decode] [--quality]   (--out, --decode or --quality)";
// Each WaitFinished call waits at most this long, so progress is checked about ten times a second.
constexpr int kProgressPollMs = 100;

// The extension is matched case-insensitively and must follow the last '/'. For example,
// "shot.PNG" passes, "dir.png/shot" fails, and "shot." fails because its extension is empty.
bool HasPictureExtension(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return false;
  std::string ext = path.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == "bmp" || ext == "raw" || ext == "png";
}

// snprintf cuts the result to 1023 characters, so longer output is truncated rather than
// overflowing the buffer.
template <typename... Args>
std::string Format(const char* format, Args... args) {
  char line[1024];
  std::snprintf(line, sizeof line, format, args...);
  return line;
}

// With one decimal, the percentages go into the JSON through AddRaw as bare numbers rather than
// quoted strings.
std::string Number(double value) {
  return Format("%.1f", value);
}

// Each code on a line of its own (its text with control characters by name), and a JSON array.
std::string CodesText(const std::vector<tools::FoundCode>& codes, std::string* json) {
  std::string text;
  *json = "[";
  for (const tools::FoundCode& code : codes) {
    const tools::CodeBox box = tools::BoundingBox(code);
    const std::string visible = tools::VisibleControls(code.text);
    const std::string position =
        Format(tools::kCodePositionFormat, box.CentreX(), box.CentreY(), box.Width(), box.Height());
    text += Format(tools::kCodeLineFormat, code.format.c_str(), visible.c_str(), position.c_str()) +
            "\n";
    std::string corners = "[";
    for (const tools::PicturePoint& p : code.corners) {
      if (corners.size() > 1) corners += ",";
      corners += "[" + std::to_string(p.x) + "," + std::to_string(p.y) + "]";
    }
    corners += "]";
    if (json->size() > 1) *json += ",";
    *json += cli::JsonObject()
                 .Add("format", code.format)
                 .Add("text", code.text)
                 .Add("x", box.CentreX())
                 .Add("y", box.CentreY())
                 .Add("width", box.Width())
                 .Add("height", box.Height())
                 .AddRaw("corners", corners)
                 .Str();
  }
  *json += "]";
  return text;
}

// Fills *json with the quality object and returns the matching text line, which ends in a newline.
std::string QualityText(const tools::PictureQuality& q, std::string* json) {
  *json = cli::JsonObject()
              .Add("sharpness", q.sharpness)
              .Add("sharpness_rating", tools::RatingWord(q.sharpnessRating))
              .Add("dark_level", q.darkLevel)
              .Add("bright_level", q.brightLevel)
              .Add("contrast_rating", tools::RatingWord(q.contrastRating))
              .AddRaw("black_percent", Number(q.blackPercent))
              .AddRaw("white_percent", Number(q.whitePercent))
              .Add("mean_level", q.meanLevel)
              .Add("exposure_rating", tools::RatingWord(q.exposureRating))
              .Str();
  return Format(tools::kQualityLineFormat, q.sharpness, tools::RatingWord(q.sharpnessRating),
                q.darkLevel, q.brightLevel, tools::RatingWord(q.contrastRating), q.blackPercent,
                q.whitePercent, tools::RatingWord(q.exposureRating)) +
         "\n";
}

int RunImage(cli::CliContext& context) {
  const bool decode = context.TakeFlag("--decode");
  const bool quality = context.TakeFlag("--quality");
  std::string sizeText = "640x480", ratioText = "1:1", out;
  bool sizeGiven = false, ratioGiven = false, outGiven = false;
  // A false return from any of these is reported as a missing value for the flag.
  if (!context.TakeValue("--size", &sizeText, &sizeGiven) ||
      !context.TakeValue("--ratio", &ratioText, &ratioGiven) ||
      !context.TakeValue("--out", &out, &outGiven)) {
    return context.UsageError("--size, --ratio and --out take a value", kUsage);
  }
  // TakeFlag and TakeValue have already removed what they recognised, so anything left over is
  // unknown.
  if (!context.Args().empty())
    return context.UsageError("unexpected argument \"" + context.Args()[0] + "\"", kUsage);
  const auto size = tools::ParseSensorSize(sizeText);
  if (!size) return context.UsageError("--size is 640x480, 752x480 or 1280x1024", kUsage);
  const auto shift = tools::ParseRatioShift(ratioText);
  if (!shift) return context.UsageError("--ratio is 1:1, 1:4 or 1:16", kUsage);
  if (outGiven && !HasPictureExtension(out)) {
    return context.UsageError("--out names a .bmp, .raw or .png file", kUsage);
  }
  // All validation happens before OpenLink, so a bad command line never touches the port.
  if (!outGiven && !decode && !quality) {
    return context.UsageError("nothing to do: give --out, --decode or --quality", kUsage);
  }
  if (!context.OpenLink()) return cli::kExitNoDevice;

  tools::ImageUpload upload(context.Transport());
  if (upload.Start(*size, *shift, 0) != tools::UploadStart::kStarted) {
    return context.Fail(cli::kExitNoDevice, "the link is not available");
  }
  // Progress on standard error in steps of 10 %, so that a slow line shows it is moving.
  int shownTenth = 0;
  while (!upload.WaitFinished(kProgressPollMs)) {
    // Progress is a fraction that is scaled by ten and truncated. For example, 0.37 gives 3,
    // printed as "uploading 30%". Each step prints once, a skipped step shows only the latest, and
    // 100 % is never printed.
    const int tenth = static_cast<int>(upload.Progress() * 10);
    if (!context.Json() && tenth > shownTenth && tenth < 10) {
      std::fprintf(stderr, "uploading %d%%\n", tenth * 10);
      shownTenth = tenth;
    }
  }
  tools::UploadResult result = upload.Collect();
  // This covers the case where no picture came at all; a picture cut short is handled further
  // down.
  if (!result.picture) return context.Fail(cli::kExitDeviceFailed, "no picture came");

  std::string error;
  // The picture is saved before the completeness check, so a cut-short upload still writes what
  // arrived.
  if (outGiven && !tools::SavePicture(*result.picture, out, &error)) {
    return context.Fail(cli::kExitDeviceFailed, "cannot write " + out + ": " + error);
  }
  const int width = result.picture->Width();
  const int height = result.picture->Height();
  std::string text = (outGiven ? out + ": " : std::string()) + std::to_string(width) + " x " +
                     std::to_string(height) + " grey picture\n";
  cli::JsonObject json;
  // "ok" tracks whether the upload completed, while received and expected give the byte counts
  // behind it.
  json.Add("ok", result.complete);
  if (outGiven) json.Add("file", out);
  json.Add("width", width)
      .Add("height", height)
      .Add("received", static_cast<long long>(result.received))
      .Add("expected", static_cast<long long>(result.expected));
  bool codeMissing = false;
  if (decode) {
    bool decoderFailed = false;
    const std::vector<tools::FoundCode> codes =
        tools::DecodePicture(*result.picture, &decoderFailed);
    std::string codesJson;
    // A decoder that broke down (or could not be started) has not shown that there is no code.
    if (decoderFailed) {
      text += std::string(tools::kMsgDecoderFailed) + "\n";
    } else {
      text +=
          codes.empty() ? std::string(tools::kMsgNoCodeFound) + "\n" : CodesText(codes, &codesJson);
    }
    // codesJson is filled only when CodesText ran, so an empty result is written as "[]".
    json.AddRaw("codes", codes.empty() ? "[]" : codesJson);
    if (decoderFailed) json.Add("decoder_failed", true);
    // This is true whenever no code came back, including when the decoder failed, and it makes the
    // command exit with kExitDeviceFailed.
    codeMissing = codes.empty();
  }
  if (quality) {
    std::string qualityJson;
    text += QualityText(tools::MeasureQuality(*result.picture), &qualityJson);
    json.AddRaw("quality", qualityJson);
  }
  text.pop_back();  // Print ends the line
  // An incomplete upload still prints its result, then adds a line on standard error and ends with
  // kExitDeviceFailed.
  if (!result.complete) {
    context.Print(context.Json() ? json.Str() : text);
    std::fprintf(stderr, "velcon-cli: the upload ended early (%zu of %zu bytes)%s\n",
                 result.received, result.expected,
                 outGiven ? ("; " + out + " holds what came").c_str() : "");
    return cli::kExitDeviceFailed;
  }
  context.PrintResult(text, json);
  // With --decode, a picture that arrived but held no code still ends with kExitDeviceFailed.
  return codeMissing ? cli::kExitDeviceFailed : cli::kExitDone;
}

}  // namespace

VELCON_CLI_COMMAND(image) = {
    "image", kUsage,
    "upload the last picture: save it (BMP, RAW, PNG), decode its codes, rate its quality",
    &RunImage};
