#pragma once

#include <wx/app.h>

namespace shell {

class CMainFrame;

// Start-up: language from "./sysConf.txt", the catalogue, the "-k" switch, the main frame.
class CVelconApp : public wxApp {
 public:
  bool OnInit() override;
  int OnExit() override;
};

// The start-up steps after the toolkit is up, shared with the tests: returns the shown frame.
CMainFrame* StartVelcon(const std::vector<std::string>& arguments);

// The folders searched for the catalogue after the working directory.
std::vector<wxString> CatalogueFolders();

}  // namespace shell
