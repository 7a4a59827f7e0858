/*
 * Turns the text of an ID into a WHERE condition and uses it to look for rows or delete them.
 * recordKey settles whether the ID can match at all, asking hasRecord when the text is no whole
 * number, and deleteRecord goes through it before it deletes. A database failure is returned as an
 * error, apart from the answer that no row matches.
 */
#include "database/record_key.h"

#include <algorithm>
#include <cctype>

namespace {

// "7", "007" and "-7" pass; "", "-", "+7" and "7.5" do not. The size test is needed because all_of
// is true for an empty range.
bool isWholeNumber(const std::string& text) {
  const std::size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
  return text.size() > digits &&
         std::all_of(text.begin() + static_cast<std::ptrdiff_t>(digits), text.end(),
                     [](unsigned char c) { return std::isdigit(c) != 0; });
}

}  // namespace

celvane::Expected<bool> hasRecord(platform::Connection& database, const RecordKey& where) {
  platform::Result result;
  const platform::Status status =
      database.query("select count(*) from data where " + where.filter, where.params, &result);
  if (!status.ok()) return celvane::Status::error(status.message());
  // No row may also mean that the fetch failed, so the status is checked before answering false.
  if (!result.next()) {
    if (!result.status().ok()) return celvane::Status::error(result.status().message());
    return false;
  }
  const bool found = result.text(0) != "0";
  result.close();
  return found;
}

celvane::Expected<std::optional<RecordKey>> recordKey(platform::Connection& database, const std::string& id) {
  RecordKey exact{"ID = ?", {id}};
  // No query is made here, so a returned key does not prove that the row exists.
  if (isWholeNumber(id)) return std::optional<RecordKey>(std::move(exact));
  // An integer ID cast to text is digits: only an ID kept as text can match, and where one does
  // (without regard to case on MariaDB), the column is text and compares exactly.
  const celvane::Expected<bool> asText = hasRecord(database, {"CAST(ID AS CHAR) = ?", {id}});
  if (!asText) return asText.status();
  if (!*asText) return std::optional<RecordKey>();
  return std::optional<RecordKey>(std::move(exact));
}

celvane::Expected<std::int64_t> deleteRecord(platform::Connection& database, const std::string& id) {
  const celvane::Expected<std::optional<RecordKey>> key = recordKey(database, id);
  if (!key) return key.status();
  // Nothing can match, so no delete is sent.
  if (!*key) return std::int64_t{0};
  std::int64_t deleted = -1;
  const platform::Status status =
      database.execute("delete from data where " + (*key)->filter, (*key)->params, &deleted);
  if (!status.ok()) return celvane::Status::error(status.message());
  return deleted;
}

std::string recordNotInTableText(const std::string& done, const std::string& id) {
  return "Prompt: No data " + done + ", the record " + id + " is not in the table";
}
