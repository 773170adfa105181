// A fixed-size pool of connections shared by both drivers.
#pragma once

#include <condition_variable>
#include <mutex>

#include "db/database.hpp"

namespace korvex::db {

// Connections are created lazily up to capacity_ and reused. idle_ and created_ are guarded by
// mutex_, and available_ wakes callers waiting for a slot.
class PooledDatabase : public Database {
  public:
    using Factory = std::function<std::unique_ptr<Connection>()>;
    // A size of 0 becomes 1. The first connection opens here, so a bad target throws from the
    // constructor.
    PooledDatabase(Dialect dialect, Factory factory, unsigned size)
        : dialect_(dialect), factory_(std::move(factory)), capacity_(size ? size : 1) {
        idle_.push_back(factory_());  // fail fast on a bad target
        created_ = 1;
    }
    Dialect dialect() const override { return dialect_; }

    // The connection goes back to the pool on success and on every exception. Only a DbError coded
    // "connection" discards it and frees its slot.
    void withConnection(const std::function<void(Connection&)>& fn) override {
        std::unique_ptr<Connection> conn = acquire();
        bool broken = false;
        try {
            fn(*conn);
        } catch (const DbError& e) {
            broken = e.code() == "connection";
            release(std::move(conn), broken);
            throw;
        } catch (...) {
            release(std::move(conn), false);
            throw;
        }
        release(std::move(conn), false);
    }

  private:
    // The newest idle connection is taken first. Otherwise a slot is reserved and the connection
    // is built outside the lock, and the reservation is undone if the factory throws. With every
    // slot in use, it waits for a release.
    std::unique_ptr<Connection> acquire() {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (!idle_.empty()) {
                auto c = std::move(idle_.back());
                idle_.pop_back();
                return c;
            }
            if (created_ < capacity_) {
                ++created_;
                lock.unlock();
                try {
                    return factory_();
                } catch (...) {
                    lock.lock();
                    --created_;
                    throw;
                }
            }
            available_.wait(lock);
        }
    }
    void release(std::unique_ptr<Connection> conn, bool broken) {
        {
            std::lock_guard lock(mutex_);
            if (broken) {
                // A broken connection is not kept: its slot is freed, and the unique_ptr destroys
                // it when release returns.
                --created_;
            } else {
                idle_.push_back(std::move(conn));
            }
        }
        available_.notify_one();
    }

    Dialect dialect_;
    Factory factory_;
    unsigned capacity_;
    unsigned created_ = 0;
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<std::unique_ptr<Connection>> idle_;
};

}  // namespace korvex::db
