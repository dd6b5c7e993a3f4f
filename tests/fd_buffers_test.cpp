// The programs' own buffers over file descriptors, interrupted: a signal
// whose handler was installed without SA_RESTART makes a blocked read or
// write fail with EINTR, or a write come back short, and each buffer must
// go on without losing or doubling a byte.
#include <pthread.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <istream>
#include <iterator>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "programs/fd_buffers.h"
#include "tree-walk/expression_input.h"

namespace {

std::atomic<int> g_caught{0};

void onSignal(int /*signal*/) { ++g_caught; }

class Interrupted : public testing::Test {
 protected:
  void SetUp() override {
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocked call fails with EINTR
    ASSERT_EQ(sigaction(SIGUSR1, &action, &saved_), 0);
    ASSERT_EQ(pipe(fds_.data()), 0);
    g_caught = 0;
  }

  void TearDown() override {
    closeEnd(0);
    closeEnd(1);
    sigaction(SIGUSR1, &saved_, nullptr);
  }

  void closeEnd(std::size_t end) {
    if (fds_[end] >= 0) {
      close(fds_[end]);
      fds_[end] = -1;
    }
  }

  // Signals the thread `blocked` a few times, a little apart, so that it
  // is interrupted while it waits; each signal once the one before has
  // been caught, since a signal sent while another is pending merges with
  // it, as it may on a loaded machine.
  static void interrupt(pthread_t blocked) {
    for (int i = 0; i < 3; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      const int before = g_caught;
      pthread_kill(blocked, SIGUSR1);
      for (int waited = 0; g_caught == before && waited < 10000; ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  // From another thread: each piece written after the reader has been
  // interrupted waiting for it, then the end.
  std::thread feed(std::vector<std::string> pieces) {
    const pthread_t reader = pthread_self();
    return std::thread([this, reader, pieces = std::move(pieces)] {
      for (const std::string& piece : pieces) {
        interrupt(reader);
        ASSERT_EQ(write(fds_[1], piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
      }
      interrupt(reader);
      closeEnd(1);
    });
  }

  std::array<int, 2> fds_{-1, -1};
  struct sigaction saved_ {};
};

// What a stream buffer gives, to its end, or why it failed.
std::string readAll(std::streambuf& buffer) {
  std::istream in(&buffer);
  in.exceptions(std::ios_base::badbit);
  try {
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  } catch (const std::ios_base::failure& e) {
    return std::string("failed: ") + e.what();
  }
}

TEST_F(Interrupted, ReadsEveryByte) {
  std::thread writer = feed({"ab", "+c", "*\n"});
  tree_traversal::FdInput buffer(fds_[0]);
  const std::string got = readAll(buffer);
  writer.join();
  EXPECT_EQ(got, "ab+c*\n");
  EXPECT_GE(g_caught, 12);
}

TEST_F(Interrupted, ReadsEachLine) {
  std::thread writer = feed({"ab", "+\nc", "d*\n"});
  tree_traversal::ExpressionInput buffer(fds_[0], true);
  std::vector<std::string> lines;
  try {
    while (buffer.next()) {
      lines.push_back(readAll(buffer));
    }
  } catch (const std::ios_base::failure& e) {
    lines.push_back(std::string("failed: ") + e.what());
  }
  writer.join();
  EXPECT_EQ(lines, (std::vector<std::string>{"ab+", "cd*"}));
  EXPECT_GE(g_caught, 12);
}

// More than a pipe holds, drained slowly: the writer blocks, and is
// interrupted partway through a write, which then comes back short, or
// before it, when it fails with EINTR.
TEST_F(Interrupted, WritesEveryByte) {
  std::string listing;
  for (int i = 0; i < (1 << 20); ++i) {
    listing += static_cast<char>('a' + i % 26);
  }
  const pthread_t writer = pthread_self();
  std::string got;
  std::thread reader([this, writer, &got] {
    std::array<char, 4096> chunk{};
    for (;;) {
      if (got.size() % (64 << 10) == 0) {
        interrupt(writer);
      }
      const ssize_t n = read(fds_[0], chunk.data(), chunk.size());
      if (n <= 0) {
        break;
      }
      got.append(chunk.data(), static_cast<std::size_t>(n));
    }
  });
  {
    tree_traversal::FdOutput buffer(fds_[1]);
    std::ostream out(&buffer);
    out << listing << std::flush;
    EXPECT_TRUE(out.good());
  }
  closeEnd(1);
  reader.join();
  EXPECT_EQ(got.size(), listing.size());
  EXPECT_TRUE(got == listing) << "bytes lost or doubled";
  EXPECT_GE(g_caught, 3);
}

}  // namespace
