/*
 * Reads device parameters query by query over the locked link; ReadEverything repeats the
 * single-section read for each section of a full read. ReadSection builds every query frame first,
 * so their total size can drive progress. It holds the link lock for the whole walk and decodes an
 * answer only when it names the query just sent. The section is snapshotted only after every query
 * has gone out, so an abort or a failed write returns with done left false.
 */
#include "params/read_job.h"

#include <vector>

#include "link/answer_frame.h"
#include "link/frames.h"
#include "link/link_lock.h"
#include "params/answer_decoder.h"
#include "params/query_lists.h"

namespace params {
namespace {

// Sums the counters and appends the unanswered queries in order; the done, aborted and linkLost
// flags are left to the caller.
void Add(ReadResult& total, const ReadResult& part) {
  total.queries += part.queries;
  total.accepted += part.accepted;
  total.bytesSent += part.bytesSent;
  total.bytesReceived += part.bytesReceived;
  total.unanswered.insert(total.unanswered.end(), part.unanswered.begin(), part.unanswered.end());
}

}  // namespace

ReadResult ReadSection(ParameterStore& store, devlink::CCommandTransport& transport,
                       devlink::IOLog* log, const JobControl& control) {
  ReadResult result;
  if (control.aborted()) {
    result.aborted = true;
    return result;
  }
  control.progress(0);
  const int section = store.readSection.load();
  const bool codeIdReload = store.codeIdReloadMode.load();

  std::vector<std::string> queries = QueryList(section, codeIdReload);
  std::vector<std::vector<uint8_t>> frames;
  size_t totalBytes = 0;
  for (const std::string& q : queries) {
    frames.push_back(devlink::BuildQueryFrame(q));
    totalBytes += frames.back().size();
  }

  devlink::CLinkLock::Hold lock(transport, transport.Timeout());
  if (!lock.Held()) {
    result.linkLost = true;
    return result;
  }
  devlink::AnswerArea area;
  size_t position = 0;
  // After an answer that was not taken whole the rest of it may still be on its way: the next
  // query waits for the line to fall quiet. Otherwise only what already arrived unasked is dropped.
  bool outOfStep = false;
  for (size_t i = 0; i < frames.size(); ++i) {
    const auto& frame = frames[i];
    const int size = static_cast<int>(frame.size());
    if (outOfStep) {
      devlink::DrainReceiver(transport, lock.Token());
    } else {
      devlink::DropUnasked(transport, lock.Token());
    }
    // A short write ends the read at once with linkLost; values decoded so far stay in the store,
    // but the section is not snapshotted.
    if (transport.WriteBytes(frame.data(), size, lock.Token()) != size) {
      result.linkLost = true;
      return result;
    }
    if (log) log->Append(frame.data(), frame.size(), devlink::IOLog::kSent);
    ++result.queries;
    result.bytesSent += frame.size();
    const auto answer = devlink::ReceiveAnswerFrame(transport, area, lock.Token(), log);
    const bool whole = answer == devlink::AnswerResult::kOk;
    // A whole answer that names another query still marks the link out of step, so the line is
    // drained before the next query.
    const bool ours = whole && AnswerNamesQuery(queries[i], area.payload(), area.payloadLength());
    outOfStep = !ours;
    if (whole) result.bytesReceived += static_cast<uint64_t>(area.frameLength);
    if (ours &&
        DecodeAnswer(store, queries[i], area.payload(), area.payloadLength(), codeIdReload)) {
      ++result.accepted;
    } else {
      result.unanswered.push_back(queries[i]);
    }
    // Abort is checked only after an answer, so the query in flight always finishes first.
    if (control.aborted()) {
      result.aborted = true;
      return result;
    }
    // position counts only the bytes sent before this frame. With three 10-byte frames this
    // reports 0, 33 and 66, then 100 below; totalBytes cannot be zero here because the loop runs
    // only when frames exist.
    control.progress(static_cast<float>(position * 100 / totalBytes));
    position += frame.size();
  }
  control.progress(100);
  store.SnapshotSection(section, codeIdReload);
  result.done = true;
  return result;
}

ReadResult ReadEverything(ParameterStore& store, devlink::CCommandTransport& transport,
                          devlink::IOLog* log, const JobControl& control) {
  ReadResult total;
  const int previous = store.readSection.load();
  // On the first part that does not finish, its aborted and linkLost flags are copied and the walk
  // ends; readSection is put back to the caller's value on both returns.
  for (int section : FullReadSections()) {
    store.readSection.store(section);
    const ReadResult part = ReadSection(store, transport, log, control);
    Add(total, part);
    if (!part.done) {
      total.aborted = part.aborted;
      total.linkLost = part.linkLost;
      store.readSection.store(previous);
      return total;
    }
  }
  store.readSection.store(previous);
  total.done = true;
  return total;
}

}  // namespace params
