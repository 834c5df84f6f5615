// velcon-cli image: uploads the last picture of an imaging engine and saves it as BMP or RAW.
#include <cctype>
#include <cstdio>

#include "cli/command.h"
#include "tools/image_upload.h"
#include "tools/picture_files.h"
#include "tools/picture_size.h"

namespace {

constexpr const char* kUsage =
    "image [--size 640x480|752x480|1280x1024] [--ratio 1:1|1:4|1:16] --out FILE.bmp|FILE.raw";
constexpr int kProgressPollMs = 100;

bool TakeValue(std::vector<std::string>& args, const std::string& name, std::string* value,
               bool* given) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] != name) continue;
    if (i + 1 >= args.size()) return false;
    *value = args[i + 1];
    *given = true;
    args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
    return true;
  }
  return true;
}

bool HasPictureExtension(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return false;
  std::string ext = path.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == "bmp" || ext == "raw";
}

int RunImage(cli::CliContext& context) {
  std::vector<std::string> args = context.Args();
  std::string sizeText = "640x480", ratioText = "1:1", out;
  bool sizeGiven = false, ratioGiven = false, outGiven = false;
  if (!TakeValue(args, "--size", &sizeText, &sizeGiven) ||
      !TakeValue(args, "--ratio", &ratioText, &ratioGiven) ||
      !TakeValue(args, "--out", &out, &outGiven)) {
    return context.UsageError("--size, --ratio and --out take a value", kUsage);
  }
  if (!args.empty()) return context.UsageError("unexpected argument \"" + args[0] + "\"", kUsage);
  const auto size = tools::ParseSensorSize(sizeText);
  if (!size) return context.UsageError("--size is 640x480, 752x480 or 1280x1024", kUsage);
  const auto shift = tools::ParseRatioShift(ratioText);
  if (!shift) return context.UsageError("--ratio is 1:1, 1:4 or 1:16", kUsage);
  if (!outGiven || !HasPictureExtension(out)) {
    return context.UsageError("--out names a .bmp or .raw file", kUsage);
  }
  if (!context.OpenLink()) return cli::kExitNoDevice;

  tools::ImageUpload upload(context.Transport());
  if (upload.Start(*size, *shift, 0) != tools::UploadStart::kStarted) {
    return context.Fail(cli::kExitNoDevice, "the link is not available");
  }
  // Progress on standard error in steps of 10 %, so that a slow line shows it is moving.
  int shownTenth = 0;
  while (!upload.WaitFinished(kProgressPollMs)) {
    const int tenth = static_cast<int>(upload.Progress() * 10);
    if (!context.Json() && tenth > shownTenth && tenth < 10) {
      std::fprintf(stderr, "uploading %d%%\n", tenth * 10);
      shownTenth = tenth;
    }
  }
  tools::UploadResult result = upload.Collect();
  if (!result.picture) return context.Fail(cli::kExitDeviceFailed, "no picture came");

  std::string error;
  if (!tools::SavePicture(*result.picture, out, &error)) {
    return context.Fail(cli::kExitDeviceFailed, "cannot write " + out + ": " + error);
  }
  const int width = result.picture->Width();
  const int height = result.picture->Height();
  cli::JsonObject json;
  json.Add("ok", result.complete)
      .Add("file", out)
      .Add("width", width)
      .Add("height", height)
      .Add("received", static_cast<long long>(result.received))
      .Add("expected", static_cast<long long>(result.expected));
  if (!result.complete) {
    if (context.Json()) context.Print(json.Str());
    std::fprintf(stderr,
                 "velcon-cli: the upload ended early (%zu of %zu bytes); %s holds what came\n",
                 result.received, result.expected, out.c_str());
    return cli::kExitDeviceFailed;
  }
  context.PrintResult(
      out + ": " + std::to_string(width) + " x " + std::to_string(height) + " grey picture", json);
  return cli::kExitDone;
}

}  // namespace

VELCON_CLI_COMMAND(image) = {"image", kUsage,
                             "upload the last picture and save it as a BMP or RAW file", &RunImage};
