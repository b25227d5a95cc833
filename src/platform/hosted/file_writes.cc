#include "platform/hosted/file_writes.h"

namespace host {

WriteFailure FileWrites::Settle(bool drain) {
  if (writer_ && failure_.dos == 0) failure_ = drain ? writer_->Drain() : writer_->Failure();
  return failure_;
}

WriteFailure FileWrites::Write(const uint8_t* data, size_t n) {
  if (Settle(false).dos != 0) return failure_;
  // A file of one block starts no thread.
  if (wrote_ && disk_file_ && !writer_)
    writer_ = BlockWriter::Start(write_, context_, kWriterRing, kWriterWake);
  wrote_ = true;
  if (writer_ && n <= kWriterRing / 2) {
    writer_->Hand(data, n);
    return failure_;
  }
  // Straight, after the blocks handed over, so that the bytes keep their
  // order.
  if (Settle(true).dos != 0) return failure_;
  failure_ = write_(context_, data, n);
  return failure_;
}

WriteFailure FileWrites::Close() {
  Settle(true);
  writer_.reset();
  return failure_;
}

}  // namespace host
