#pragma once
// The application object: starts the workstation and runs its main window until it closes.

class CCelvaneApp {
 public:
  CCelvaneApp() = default;
  // Runs the whole program: shows the main window modally and returns false when it has closed,
  // so that the application ends.
  bool InitInstance();
};

extern CCelvaneApp theApp;
