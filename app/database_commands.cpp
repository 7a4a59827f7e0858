// The main window's database commands: the dialogs' menu and button commands, recording a folder
// of spectrum files, the record display and the record deletion.

#include <cstdint>

#include "acquisition/plot_sequence.h"
#include "app/celvane_dlg.h"
#include "database/data_table.h"
#include "database/record_key.h"
#include "database/record_listing.h"
#include "database/recording.h"
#include "platform/widgets/list_control.h"
#include "platform/widgets/picture_control.h"
#include "platform/widgets/prompts.h"
#include "platform/widgets/run_log.h"
#include "platform/widgets/tab_control.h"
#include "resources/settings_dialogs.h"
#include "settings/settings.h"
#include "formats/spectrum_file.h"
#include "formats/spectrum_text.h"

namespace {

// Files named one a line in the message about those not recorded; the rest are counted.
constexpr std::size_t kNamedNotSpectra = 20;

// The one message about the files of a recording that are not spectra.
std::string notRecordedText(const std::vector<std::string>& refusals) {
  std::string text = refusals.size() == 1 ? "1 file is not a spectrum and was not recorded:"
                                          : std::to_string(refusals.size()) + " files are not spectra and were not recorded:";
  for (std::size_t i = 0; i < refusals.size() && i < kNamedNotSpectra; ++i) text += "\n" + refusals[i];
  if (refusals.size() > kNamedNotSpectra)
    text += "\n... and " + std::to_string(refusals.size() - kNamedNotSpectra) + " more.";
  return text;
}

}  // namespace

void CCelvaneDlg::OnDbSet() { m_dlgDBset.show(); }

void CCelvaneDlg::OnDbInsert() {
  if (!m_Database.isOpen()) {
    platform::messageBox(this, "Please open DB first");
    return;
  }
  m_dlgInsert.showOnSelectedRecord();
}

void CCelvaneDlg::OnBnClickedSearch() {
  if (!m_Database.isOpen()) {
    SetStatus("Prompt:Please open DB first");
    m_dlgDBset.show();
    return;
  }
  m_dlgSearch.show();
}

void CCelvaneDlg::GetRecord() { listRecords(*this, Listing::kFull); }

void CCelvaneDlg::TraverseFolder(const std::string& folder, std::vector<std::string>& list) {
  traverseFolder(folder, list);
}

void CCelvaneDlg::OnBnClickedUpdate() {
  if (!m_Database.isOpen()) {
    SetStatus("Prompt:Please open DB first");
    m_dlgDBset.show();
    return;
  }
  if (T_ID == 0) {
    SetStatus("Prompt: Please set test parameter first");
    m_dlgTparameter.show();
    return;
  }

  std::vector<std::string> files;
  TraverseFolder(Pname, files);
  m_nFileCount = static_cast<int>(files.size());
  // The user chooses which of the folder's files become records; a cancel records none.
  if (!ChooseSpectraToRecord(files)) return;
  platform::logEntry("Recording " + std::to_string(files.size()) + " file(s) of " + Pname + " from " + DB_WID + "-" +
                     std::to_string(T_ID));
  SetStatus("Prompt: Writing data, please wait...");
  repaintNow();

  int inserted = 0;
  int visited = 0;
  std::vector<std::string> notSpectra;
  // A recording that stops before its last file: the status line says why, the next one numbers
  // on from here, and the rows stored so far are listed while the connection is open.
  const auto stopRecording = [&](const std::string& statusLine) {
    SetStatus(statusLine);
    m_dlgTparameter.setItemInt(res::tparameter::kStartId, T_ID);
    if (m_Database.isOpen()) GetRecord();
  };
  platform::LongWork work(&m_Progress, "file", static_cast<int>(files.size()));
  for (const std::string& path : files) {
    work.advance(++visited);
    const std::string recordId = DB_WID + "-" + std::to_string(T_ID);
    std::string spectrum;
    // A spectrum this workstation acquired is stored with its exposure, date, position and picture.
    const AcquisitionDetails* acquired = acquiredSpectra_.find(path);
    const auto row = [&] {
      std::vector<platform::Value> values = recordedRow(recordId, P_ID, DB_Name, path, spectrum);
      if (acquired) putAcquisitionDetails(values, *acquired);
      return values;
    };
    const std::size_t accepted = spectrumBytesAccepted(m_Database, data_table::insertRowSql(), row());
    celvane::Expected<celvane::LoadedSpectrum> file =
        celvane::loadSpectrum(path, celvane::SpectrumLoadOptions::recording(accepted));
    if (!file && file.status().code() == celvane::StatusCode::kTooLarge) {
      // Never stored cut short: the file is reported and left out, and its number is used up
      // like that of a file whose insert failed.
      platform::messageBox(this, file.message());
      ++T_ID;
      continue;
    }
    if (!file && file.status().code() == celvane::StatusCode::kMalformed) {
      // Not a spectrum (a picture, a note, a damaged file): left out, named at the end, and no
      // number used.
      notSpectra.push_back(file.message());
      continue;
    }
    if (!file) {
      // A file that vanished or cannot be read ends the recording, as any file error does; the
      // rows inserted so far stay.
      platform::messageBox(this, file.message());
      stopRecording("Prompt: " + file.message() + ", " + std::to_string(inserted) + " data inserted");
      return;
    }
    if (file->form == celvane::SpectrumFileForm::kJcampDx) {
      // The values of the last instrument file recorded, abscissa and intensity alternating.
      m_vecSpectrum.clear();
      for (std::size_t i = 0; i < file->x.size(); ++i) m_vecSpectrum.insert(m_vecSpectrum.end(), {file->x[i], file->y[i]});
    }
    // The workstation's own spectrum text is stored byte for byte; any other form as that text.
    spectrum = isWorkstationSpectrumText(file->bytes) ? std::move(file->bytes)
                                                                : workstationSpectrumText(file->x, file->y);
    if (spectrum.size() > accepted) {
      platform::messageBox(this, celvane::fileFailureMessage(celvane::StatusCode::kTooLarge, path, accepted));
      ++T_ID;
      continue;
    }

    const platform::Status status =
        m_Database.execute(data_table::insertRowSql(), row());
    ++T_ID;
    if (status.ok()) {
      ++inserted;
      platform::logEntry("Recorded " + recordId + " (" + DB_Name + ") from " + path);
      continue;
    }
    const InsertFailure failure = insertFailure(status, path, recordId, inserted);
    if (failure.closesConnection) m_Database.close();
    platform::messageBox(this, failure.message);
    if (failure.stopsRecording) {
      // Every later insert would fail the same way: said once, and the recording stops here.
      stopRecording(failure.statusLine);
      return;
    }
  }

  if (!notSpectra.empty()) platform::messageBox(this, notRecordedText(notSpectra));
  SetStatus("Prompt: Successful insert " + std::to_string(inserted) + " data");
  m_dlgTparameter.setItemInt(res::tparameter::kStartId, T_ID);
  GetRecord();
}

bool CCelvaneDlg::ChooseSpectraToRecord(std::vector<std::string>& files) {
  if (files.empty()) return true;
  platform::ChecklistRequest request;
  request.title = "Record spectra";
  request.text = "The files of " + Pname + " to record, numbered from " + DB_WID + "-" + std::to_string(T_ID) + ":";
  // Named within the folder, as the folder's own listing names them. Every one is ticked at
  // first: what is a spectrum is told by the content when it is recorded, whatever the name.
  const std::string folder = Pname + "\\";
  for (const std::string& path : files)
    request.items.push_back(path.rfind(folder, 0) == 0 ? path.substr(folder.size()) : path);
  const std::optional<std::vector<bool>> ticked = platform::prompts().checklist(this, request);
  if (!ticked) return false;
  std::vector<std::string> chosen;
  for (std::size_t k = 0; k < files.size() && k < ticked->size(); ++k)
    if ((*ticked)[k]) chosen.push_back(files[k]);
  files = std::move(chosen);
  return true;
}

void CCelvaneDlg::OnNMClickList1() {
  const int row = notification().row;
  if (row < 0 || row >= m_ListRecords->itemCount()) return;
  ShowRecord(row);
}

// The arrow keys draw the record they move to, as a click on it does.
void CCelvaneDlg::OnLvnItemchangedList1() {
  const int row = notification().row;
  if (row >= 0 && row < m_ListRecords->itemCount()) ShowRecord(row);
}

void CCelvaneDlg::ShowRecord(int row) {
  m_strSelectedID = m_ListRecords->itemText(row, data_table::kId);
  const std::string raman = m_ListRecords->itemText(row, data_table::kRaman);
  readSpectrumText(raman, m_dSpecX, m_dSpecY, kComparedPoints);
  // A record that names no picture it can show (one recorded from elsewhere has a blank) leaves
  // the pictures as they are, rather than blanking the Video page's field of view.
  const std::string image = m_ListRecords->itemText(row, data_table::kImage);
  if (m_Picture->loadIfReadable(image) && m_pagePicture.m_Picture) m_pagePicture.m_Picture->load(image);
  // The whole spectrum, as the acquisition drew it; the comparison takes the first points only.
  const SpectrumPoints whole = allStoredPoints(raman);
  acquisition::plotSpectrum(m_ctrlGraph, m_strSelectedID, whole.x.data(), whole.y.data(), static_cast<int>(whole.x.size()));
  ShowPlot();
}

void CCelvaneDlg::OnBnClickedDelete() {
  // The records deleted are those of the rows that leave the list (the selected rows), so that
  // the list and the table keep agreeing after a keyboard selection. A row leaves the list only
  // once the data source has deleted its record. Several rows are deleted after one question.
  const std::vector<int> rows = m_ListRecords->selectedRows();
  if (rows.empty()) return;
  if (rows.size() > 1) {
    platform::QuestionRequest question;
    question.text = "Delete the " + std::to_string(rows.size()) + " selected records?";
    if (!platform::prompts().question(this, question)) return;
  }
  std::vector<std::string> notInTable;
  int deletedRecords = 0;
  // From the last row up, so that a row's removal leaves the others where they are.
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    const std::string id = m_ListRecords->itemText(*row, data_table::kId);
    const celvane::Expected<std::int64_t> deleted = deleteRecord(m_Database, id);
    if (!deleted) {
      platform::messageBox(this, deleted.message());
      return;
    }
    // The record may have gone since the listing (another workstation, or the list showing another
    // data source's rows): nothing was deleted, and the row stays. A driver that
    // gives no count (-1) is taken at its word.
    if (*deleted == 0) {
      notInTable.insert(notInTable.begin(), id);
      continue;
    }
    m_ListRecords->deleteItem(*row);
    ++deletedRecords;
    platform::logEntry("Deleted record " + id);
  }
  if (rows.size() == 1) {
    SetStatus(notInTable.empty() ? "Prompt: Successful delete data" : recordNotInTableText("deleted", notInTable[0]));
    return;
  }
  std::string text = "Prompt: Successful delete " + std::to_string(deletedRecords) + " data";
  if (!notInTable.empty()) {
    text += "; not in the table:";
    for (const std::string& id : notInTable) text += " " + id;
  }
  SetStatus(text);
}
