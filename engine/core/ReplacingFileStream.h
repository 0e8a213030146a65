#pragma once
// Engine::cReplacingFileStream: writes a file so that a failure never leaves it
// half-written. The bytes go to a hidden temporary file beside the target; only a
// stream whose every write went through in full replaces the target (one rename),
// and anything else removes the temporary file and leaves the target as it was.
// A stream destroyed while an exception unwinds discards: a save cut short by a
// throw never replaces the good file.

#include <functional>
#include <string>

#include "engine/core/Stream.h"

namespace Engine {

class cReplacingFileStream : public cStream {
public:
  // The mark in a temporary file's name that tells it from anyone else's file.
  static constexpr const char* TEMPORARY_MARK = "qm-partial";

  // Starts a new temporary file "." + file name + "." + TEMPORARY_MARK + "." +
  // six letters or digits in the target's folder, which must exist. keepContents starts it as a copy of the target,
  // which must then exist, with the position at 0 (an in-place edit that only
  // lands when it is finished); otherwise it starts empty. A target that is a
  // folder, a folder that takes no new file or a target that cannot be copied
  // throws "Can't open file \"<target>\"." (std::string for the narrow form,
  // std::wstring for the wide one), stored as the last-error text first; nothing
  // is left behind then.
  cReplacingFileStream(const std::string& target, bool keepContents);
  cReplacingFileStream(const std::wstring& target, bool keepContents);
  // close() when the stream goes out of scope normally; discard() when an
  // exception that started after its construction is unwinding. Never throws.
  ~cReplacingFileStream() override;
  cReplacingFileStream(const cReplacingFileStream&) = delete;
  cReplacingFileStream& operator=(const cReplacingFileStream&) = delete;

  // Over the temporary file; all return 0 once the stream has ended.
  long size() override;
  long seek(long offset, int origin) override;
  int read(void* buffer, unsigned count) override;
  // A write that moves fewer bytes than asked for dooms the stream: it will not
  // replace the target.
  int write(const void* buffer, unsigned count) override;
  // Ends the stream as commit() does, without telling how it went.
  void close() override;

  // Ends the stream: when every write went through, flushes the temporary file to
  // the disk and renames it over the target, then runs the replaced hook. Returns
  // false, with the reason stored as the last-error text, when a write was cut
  // short or the flush or the rename failed; the temporary file is removed then
  // and the target keeps its old bytes. Later calls return the first result.
  bool commit();
  // Ends the stream without touching the target.
  void discard();

  // Runs once, right after the new file has taken the target's place. It must
  // not throw (an exception from it is dropped).
  void setReplacedHook(std::function<void()> hook) { replaced_ = std::move(hook); }

  const std::string& target() const { return target_; }
  // True once a write came back short.
  bool failed() const { return failed_; }

private:
  // Returns the failure text instead of throwing, so each constructor throws its own form.
  std::string open(bool keepContents);
  void removeTemporary();

  std::string target_;     // UTF-8
  std::string temporary_;  // empty once removed or renamed
  int descriptor_ = -1;    // -1 once the stream has ended
  bool failed_ = false;
  std::string writeError_;  // the system's reason for the first short write
  bool ended_ = false;
  bool committed_ = false;
  int unwinding_ = 0;  // std::uncaught_exceptions() at construction
  std::function<void()> replaced_;
};

} // namespace Engine
