#pragma once
// The "Open" dialog (template 142): the data source, server, user and password of the connection.
// Modeless, created hidden by the main window; the start values are set once, when it is created,
// and later showings keep what the user typed. The start values are those of the last connection
// that opened (the data source, server, port and user are kept in the settings file; the password
// never is), or the defaults below before the first. The Port box is shown but not used: the data
// source's entry says where the server listens.

#include "platform/widgets/dialog.h"

class RecordHost;

class DBset : public platform::Dialog {
 public:
  static constexpr const char* kDefaultDataSource = "raman";
  static constexpr const char* kDefaultServer = "127.0.0.1";
  static constexpr const char* kDefaultPort = "3306";
  static constexpr const char* kDefaultUser = "root";

  // `owner` must be a RecordHost (the main window).
  explicit DBset(platform::Dialog* owner = nullptr);
  bool OnInitDialog() override;
  // OPEN: stores the four settings, connects, and on success hides the dialog and lists the
  // table; an empty table empties the list, and the status line says so. A refused connection
  // is reported in a message box ("DB open failed!" and the data source's text), as is a value
  // that could add keys to the connection string (buildConnectString); the dialog stays open
  // with its texts and the connection is closed.
  void OnBnClickedOk();
};

// The main window as the "Open" dialog knows it; set when the dialog initialises.
extern RecordHost* test;
