#include "shell/velcon_app.h"

#include <memory>
#include <string>
#include <vector>

#include <wx/image.h>
#include <wx/log.h>

#include "link/velcon_files.h"
#include "params/factory_mode.h"
#include "platform/paths.h"
#include "shell/language.h"
#include "shell/main_frame.h"
#include "shell/velcon_session.h"
#include "shell/window_geometry.h"
#include "tools/views/tool_page_views.h"

namespace shell {

std::vector<wxString> CatalogueFolders() {
  // The build layout keeps the catalogues beside the program; an installed program (bin/ beside
  // share/) finds them in its own prefix, wherever that was installed or unpacked.
  const std::string exeDir = platform::ExecutableDir();
  return {wxString::FromUTF8(exeDir), wxString::FromUTF8(exeDir + "/../share/locale")};
}

CMainFrame* StartVelcon(const std::vector<std::string>& arguments) {
  const int language = LanguageFromSettingsFile();
  StartLanguage(language, CatalogueFolders());
  params::SetFactoryDataMode(FactoryDataRequested(arguments));
  auto session = std::make_unique<CVelconSession>(language);
  forms::ViewHooks hooks;
  tools::AddToolPages(&hooks, &session->Session().Transport());
  auto* frame = new CMainFrame(std::move(session), std::move(hooks));
  KeepWindowGeometry(frame, devlink::VelconStatePath(kWindowGeometryFile));
  frame->Show();
  frame->Update();
  return frame;
}

bool CVelconApp::OnInit() {
  // Toolkit warnings go to standard error; no log message ever opens a dialog.
  delete wxLog::SetActiveTarget(new wxLogStderr);
  wxInitAllImageHandlers();
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(argv[i].utf8_string());
  StartVelcon(arguments);
  return true;
}

int CVelconApp::OnExit() {
  return wxApp::OnExit();
}

}  // namespace shell
