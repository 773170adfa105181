/*
 * Runs the HTTP and HTTPS server on Boost.Beast. An acceptor served by a group of network threads
 * makes one Session per connection, plain or TLS. A session reads one request within size and time
 * limits, builds a Request and posts it to a separate worker pool, where a CORS preflight answer
 * or the router makes the Response. The write is posted back to the connection's strand, and
 * afterwards the session reads again or closes. A 200 answer with onStream set turns the
 * connection into an event stream fed from any thread. A signal or stop() stops the io_context,
 * and then the threads are joined.
 */
#include "http/server.hpp"

#include <array>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <chrono>
#include <deque>
#include <thread>
#include <vector>

#include "common/log.hpp"

namespace korvex::http {

namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = net::ip::tcp;

// Verbs without a Method of their own become Other.
static Method toMethod(bhttp::verb v) {
    switch (v) {
        case bhttp::verb::get:
            return Method::Get;
        case bhttp::verb::post:
            return Method::Post;
        case bhttp::verb::put:
            return Method::Put;
        case bhttp::verb::delete_:
            return Method::Delete;
        case bhttp::verb::patch:
            return Method::Patch;
        case bhttp::verb::options:
            return Method::Options;
        case bhttp::verb::head:
            return Method::Head;
        default:
            return Method::Other;
    }
}

std::optional<Response> corsPreflight(const Request& req, const std::set<std::string>& allowed) {
    // Every OPTIONS request gets a 204 here and never reaches the router. Only an allowed Origin
    // gets the grant headers; any other origin gets a bare 204.
    if (req.method != Method::Options) return std::nullopt;
    Response res = Response::noContent();
    auto origin = req.header("Origin");
    if (origin && allowed.count(*origin)) {
        res.headers.emplace_back("Access-Control-Allow-Methods",
                                 "GET, POST, PUT, DELETE, PATCH, OPTIONS");
        auto asked = req.header("Access-Control-Request-Headers");
        res.headers.emplace_back("Access-Control-Allow-Headers",
                                 asked ? *asked : "Authorization, Content-Type, X-Enterprise-Id");
        res.headers.emplace_back("Access-Control-Max-Age", "600");
    }
    return res;
}

void applyCors(const Request& req, Response& res, const std::set<std::string>& allowed) {
    auto origin = req.header("Origin");
    // With no Origin, or one that is not allowed, no CORS header is added at all.
    if (!origin || !allowed.count(*origin)) return;
    res.headers.emplace_back("Access-Control-Allow-Origin", *origin);
    res.headers.emplace_back("Access-Control-Allow-Credentials", "true");
    res.headers.emplace_back("Access-Control-Expose-Headers", "Content-Disposition");
    // The answer depends on Origin, so Vary keeps caches from serving it to a different origin.
    res.headers.emplace_back("Vary", "Origin");
}

// State shared by the acceptor and every session. The router is held by reference and must outlive
// the server. Network I/O runs on ioc, and handlers run on workers.
struct Server::Impl {
    ServerConfig config;
    const Router& router;
    net::io_context ioc;
    net::thread_pool workers;
    tcp::acceptor acceptor{ioc};
    std::optional<ssl::context> tls;
    net::signal_set signals{ioc, SIGINT, SIGTERM};
    std::vector<std::thread> threads;
    bool stopped = false;

    Impl(ServerConfig c, const Router& r)
        : config(std::move(c)), router(r), workers(std::max(1u, config.workerThreads)) {}

    void accept();
};

namespace {

struct FnSink : StreamSink {
    // Adapts a plain function to the StreamSink interface; the function decides whether the send
    // still counts.
    std::function<bool(std::string)> fn;
    bool send(std::string data) override { return fn(std::move(data)); }
};

// One connection. Stream is beast::tcp_stream or an ssl_stream over it.
template <class Stream>
class Session : public std::enable_shared_from_this<Session<Stream>> {
  public:
    Session(Stream&& stream, Server::Impl& srv, std::string remote)
        : stream_(std::move(stream)), srv_(srv), remote_(std::move(remote)) {}

    void start() {
        // Plain TCP reads at once. TLS handshakes first, under the read timeout, so a client that
        // never finishes the handshake is cut off.
        if constexpr (std::is_same_v<Stream, beast::tcp_stream>) {
            doRead();
        } else {
            beast::get_lowest_layer(stream_).expires_after(
                std::chrono::seconds(srv_.config.readTimeoutSeconds));
            stream_.async_handshake(ssl::stream_base::server,
                                    [self = this->shared_from_this()](beast::error_code ec) {
                                        // On a failed handshake no handler keeps the shared
                                        // pointer, so the session is destroyed.
                                        if (!ec) self->doRead();
                                    });
        }
    }

  private:
    void doRead() {
        // A Beast parser takes one message, so each request gets a fresh parser. Its limits must
        // be set before the read starts.
        parser_.emplace();
        parser_->body_limit(srv_.config.maxBodyBytes);
        parser_->header_limit(64 * 1024);
        beast::get_lowest_layer(stream_).expires_after(
            std::chrono::seconds(srv_.config.readTimeoutSeconds));
        bhttp::async_read(stream_, buffer_, *parser_,
                          [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                              self->onRead(ec);
                          });
    }

    void onRead(beast::error_code ec) {
        // The peer closed cleanly between requests, so there is nothing to answer.
        if (ec == bhttp::error::end_of_stream) return close();
        // The body is too large: a 413 goes out, and the connection closes afterwards. The unread
        // rest of the body is drained in close().
        if (ec == bhttp::error::body_limit) {
            Response res = Response::error(413, "请求体过大");
            return write(std::move(res), true, std::chrono::steady_clock::now(), "-", "-");
        }
        if (ec) {
            // A malformed request gets a plain 400 before the connection closes.
            if (ec.category() == bhttp::make_error_code(bhttp::error::bad_target).category() &&
                ec != bhttp::error::partial_message) {
                // Only Beast HTTP parse errors, apart from a cut-off message, get a 400. Socket
                // errors and timeouts just close the connection.
                return write(Response::error(400, "Bad Request"), true,
                             std::chrono::steady_clock::now(), "-", "-");
            }
            return close();
        }
        auto started = std::chrono::steady_clock::now();
        auto msg = parser_->release();
        auto req = std::make_shared<Request>();
        req->method = toMethod(msg.method());
        std::string_view target = msg.target();
        // The target is split at its first '?'. Everything before it is the path, and everything
        // after it is the query.
        auto q = target.find('?');
        auto rawPath = target.substr(0, q);
        auto path = percentDecode(rawPath, false);
        // A path that fails to decode keeps its raw text only for the log line; the check below
        // refuses it.
        req->path = path ? *path : std::string(rawPath);
        if (q != std::string_view::npos) req->query = parseQuery(target.substr(q + 1));
        for (const auto& f : msg)
            req->headers.emplace(std::string(f.name_string()), std::string(f.value()));
        req->body = std::move(msg.body());
        req->remoteAddress = remote_;
        bool keepAlive = msg.keep_alive();
        std::string method(msg.method_string());
        std::string logPath(req->path);  // never the query: it may carry a token

        // A bad escape, or a decoded NUL byte, gets a 400 without reaching any handler.
        if (!path || req->path.find('\0') != std::string::npos) {
            return write(Response::error(400, "Bad Request"), true, started, method, logPath);
        }

        // The handler runs on the worker pool; the write comes back to this
        // connection's executor.
        net::post(srv_.workers, [self = this->shared_from_this(), req, keepAlive, started, method,
                                 logPath]() mutable {
            // Runs on a worker thread. The captured self keeps the session alive until the answer
            // has been written.
            Response res;
            if (auto pre = corsPreflight(*req, self->srv_.config.corsOrigins)) {
                res = std::move(*pre);
            } else {
                res = self->srv_.router.dispatch(*req);
            }
            applyCors(*req, res, self->srv_.config.corsOrigins);
            // The body is dropped after routing and CORS, so a HEAD request gets the GET answer's
            // status and headers without its body.
            if (req->method == Method::Head) res.body.clear();
            // Posting to the stream's executor, the strand the connection was accepted on, keeps
            // the write from running at the same time as any other operation on this connection.
            net::post(beast::get_lowest_layer(self->stream_).get_executor(),
                      [self, res = std::move(res), keepAlive, started, method, logPath]() mutable {
                          self->write(std::move(res), !keepAlive, started, method, logPath);
                      });
        });
    }

    void write(Response res, bool closeAfter, std::chrono::steady_clock::time_point started,
               const std::string& method, const std::string& logPath) {
        // Only a 200 with onStream set becomes a stream. Any other status falls through as an
        // ordinary answer, and onStream is never called.
        if (res.onStream && res.status == 200) return startStream(std::move(res), method, logPath);
        auto msg = std::make_shared<bhttp::response<bhttp::string_body>>();
        msg->result(res.status);
        msg->version(11);
        msg->set(bhttp::field::server, "korvex-server");
        if (!res.contentType.empty()) msg->set(bhttp::field::content_type, res.contentType);
        msg->set("X-Content-Type-Options", "nosniff");
        // The handler's own headers are inserted after the fixed ones, without replacing them.
        for (auto& [k, v] : res.headers) msg->insert(k, v);
        msg->body() = std::move(res.body);
        msg->keep_alive(!closeAfter);
        // prepare_payload sets Content-Length from the body.
        msg->prepare_payload();
        if (srv_.config.accessLog && log::enabled(log::Level::Info)) {
            auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                                started)
                          .count();
            log::info(remote_, " ", method, " ", logPath, " ", res.status, " ",
                      static_cast<double>(static_cast<long>(ms * 1000)) / 1000.0, "ms");
        }
        bhttp::async_write(
            stream_, *msg,
            [self = this->shared_from_this(), msg, closeAfter](beast::error_code ec, std::size_t) {
                if (ec || closeAfter) return self->close();
                // Keep-alive: the next request is read on the same connection.
                self->doRead();
            });
    }

    // An event stream: the head without a length, then whatever the sink
    // sends, until the client goes away.
    void startStream(Response res, const std::string& method, const std::string& logPath) {
        std::string head =
            "HTTP/1.1 200 OK\r\nServer: korvex-server\r\nContent-Type: text/event-stream\r\n"
            "Cache-Control: no-cache, no-store\r\nX-Accel-Buffering: no\r\n";
        for (auto& [k, v] : res.headers) {
            // A header with CR or LF would break this hand-built head, so it is left out.
            if (k.find_first_of("\r\n") != std::string::npos ||
                v.find_first_of("\r\n") != std::string::npos)
                continue;
            head.append(k).append(": ").append(v).append("\r\n");
        }
        head += "\r\n";
        if (srv_.config.accessLog) log::info(remote_, " ", method, " ", logPath, " 200 stream");
        auto sink = std::make_shared<FnSink>();
        // A weak pointer keeps the sink, which the stream's callback may hold for a long time,
        // from keeping the session alive. Once the session is gone, send returns false.
        std::weak_ptr<Session> weak = this->shared_from_this();
        auto exec = beast::get_lowest_layer(stream_).get_executor();
        sink->fn = [weak, exec](std::string data) {
            auto self = weak.lock();
            // streamClosed_ is atomic because send may be called from any thread.
            if (!self || self->streamClosed_) return false;
            // The data is posted to the connection's executor, so outbox_ is touched only on that
            // strand.
            net::post(exec,
                      [self, data = std::move(data)]() mutable { self->enqueue(std::move(data)); });
            return true;
        };
        sink_ = sink;
        // The stream stays open with no deadline, for as long as the client does.
        beast::get_lowest_layer(stream_).expires_never();
        // The head is queued first, so it goes out before any event the callback sends.
        enqueue(std::move(head));
        // A pending read on the socket is what reveals that the client has gone.
        watchForClose();
        // The stream callback runs on the worker pool, after the head has been queued.
        net::post(srv_.workers, [sink, fn = std::move(res.onStream)] { fn(sink); });
    }

    void enqueue(std::string data) {
        if (streamClosed_) return;
        outbox_.push_back(std::move(data));
        // A write starts only when the queue was empty; otherwise the running write chain picks
        // the data up. So at most one async_write is in flight on the stream.
        if (outbox_.size() == 1) writeNext();
    }

    void writeNext() {
        net::async_write(stream_, net::buffer(outbox_.front()),
                         [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                             if (ec) {
                                 // After a failed write, queued data is dropped, and enqueue
                                 // ignores everything sent later.
                                 self->streamClosed_ = true;
                                 self->outbox_.clear();
                                 return;
                             }
                             // The front entry is popped only after its write completes, because
                             // the buffer refers to it.
                             self->outbox_.pop_front();
                             if (!self->outbox_.empty()) self->writeNext();
                         });
    }

    void watchForClose() {
        // Whatever the client sends on an open stream is read and dropped. Any error, including
        // end of stream, marks the stream closed.
        stream_.async_read_some(net::buffer(drainBuffer_), [self = this->shared_from_this()](
                                                               beast::error_code ec, std::size_t) {
            if (ec) {
                self->streamClosed_ = true;
                beast::error_code ignored;
                // Closing the socket also makes a pending write fail, and that failure clears the
                // outbox.
                beast::get_lowest_layer(self->stream_).socket().close(ignored);
                return;
            }
            self->watchForClose();
        });
    }

    void close() {
        beast::error_code ec;
        auto& tcpStream = beast::get_lowest_layer(stream_);
        // Shutting down the send half tells the peer no more data is coming. If that fails, the
        // socket is no longer usable, and draining is skipped.
        tcpStream.socket().shutdown(tcp::socket::shutdown_send, ec);
        if (ec) return;
        // Lingering close: read and drop what the peer still sends (e.g. the
        // rest of a refused oversized body) so that closing with unread data
        // does not reset the connection before the peer has read our answer.
        tcpStream.expires_after(std::chrono::seconds(2));
        drain();
    }

    void drain() {
        auto& tcpStream = beast::get_lowest_layer(stream_);
        tcpStream.async_read_some(
            net::buffer(drainBuffer_),
            [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                // Reads until an error: the peer's end of stream or the two-second expiry. Then
                // the last shared pointer is released, and the session and its socket go away.
                if (!ec) self->drain();
            });
    }

    Stream stream_;
    Server::Impl& srv_;
    std::string remote_;
    beast::flat_buffer buffer_;
    // Optional, so that doRead can emplace a fresh parser for each request.
    std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
    std::array<char, 16 * 1024> drainBuffer_{};
    // Event stream state (used only after startStream).
    std::shared_ptr<StreamSink> sink_;
    std::deque<std::string> outbox_;
    // Atomic because the sink reads it from threads other than the connection's.
    std::atomic<bool> streamClosed_{false};
};

}  // namespace

void Server::Impl::accept() {
    // Each connection gets its own strand, so its handlers run one at a time even though ioc runs
    // on several threads.
    acceptor.async_accept(net::make_strand(ioc), [this](beast::error_code ec, tcp::socket socket) {
        if (ec) {
            // Once the acceptor is closed, a failed accept ends the loop without a warning.
            if (!acceptor.is_open()) return;
            log::warn("accept failed: ", ec.message());
        } else {
            beast::error_code rec;
            auto ep = socket.remote_endpoint(rec);
            // "?" stands for the peer in logs when its address cannot be read.
            std::string remote = rec ? "?" : ep.address().to_string();
            socket.set_option(tcp::no_delay(true), rec);
            if (tls) {
                using S = beast::ssl_stream<beast::tcp_stream>;
                std::make_shared<Session<S>>(S(beast::tcp_stream(std::move(socket)), *tls), *this,
                                             remote)
                    ->start();
            } else {
                std::make_shared<Session<beast::tcp_stream>>(beast::tcp_stream(std::move(socket)),
                                                             *this, remote)
                    ->start();
            }
        }
        // Accepting starts again after a success and after a logged failure alike, so one failed
        // accept does not stop listening.
        accept();
    });
}

// Only builds the state; nothing listens until start().
Server::Server(ServerConfig config, const Router& router)
    : impl_(std::make_unique<Impl>(std::move(config), router)) {}

Server::~Server() {
    // A destructor must not throw: a shutdown that fails is logged, and the
    // process ends anyway.
    try {
        stop();
    } catch (const std::exception& e) {
        log::warn("server shutdown failed: ", e.what());
    } catch (...) {
        log::warn("server shutdown failed");
    }
}

uint16_t Server::start() {
    auto& s = *impl_;
    // Giving either file turns TLS on, and then both files are required.
    if (!s.config.tlsCertFile.empty() || !s.config.tlsKeyFile.empty()) {
        if (s.config.tlsCertFile.empty() || s.config.tlsKeyFile.empty())
            throw std::runtime_error("TLS needs both --tls-cert and --tls-key");
        s.tls.emplace(ssl::context::tls_server);
        // SSLv2, SSLv3, TLS 1.0 and TLS 1.1 are all turned off.
        s.tls->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                           ssl::context::no_sslv3 | ssl::context::no_tlsv1 |
                           ssl::context::no_tlsv1_1);
        s.tls->use_certificate_chain_file(s.config.tlsCertFile);
        s.tls->use_private_key_file(s.config.tlsKeyFile, ssl::context::pem);
    }
    auto address = net::ip::make_address(s.config.host);
    tcp::endpoint ep(address, s.config.port);
    s.acceptor.open(ep.protocol());
    // Lets a restarted server bind the address again right away.
    s.acceptor.set_option(net::socket_base::reuse_address(true));
    s.acceptor.bind(ep);
    s.acceptor.listen(net::socket_base::max_listen_connections);
    // The port is read from the bound socket, so a configured port 0 returns the port the system
    // chose.
    uint16_t port = s.acceptor.local_endpoint().port();
    s.accept();
    // On SIGINT or SIGTERM, the acceptor closes and ioc stops, which lets the network threads
    // return. When stop() cancels the wait, ec is set and nothing is done.
    s.signals.async_wait([this](beast::error_code ec, int sig) {
        if (!ec) {
            log::info("signal ", sig, ": shutting down");
            impl_->acceptor.close();
            impl_->ioc.stop();
        }
    });
    for (unsigned i = 0; i < std::max(1u, s.config.networkThreads); ++i)
        s.threads.emplace_back([&s] { s.ioc.run(); });
    return port;
}

void Server::waitForShutdown() {
    // The network threads return once ioc has stopped. The worker pool's join then waits until its
    // queued handlers and stream callbacks are finished.
    for (auto& t : impl_->threads)
        if (t.joinable()) t.join();
    impl_->workers.join();
}

void Server::stop() {
    // The flag makes later calls do nothing, including the one from the destructor after an
    // explicit stop().
    if (!impl_ || impl_->stopped) return;
    impl_->stopped = true;
    // The closing runs on an ioc thread through post, so it does not run alongside the accept and
    // signal handlers, which touch the same objects.
    net::post(impl_->ioc, [this] {
        beast::error_code ec;
        impl_->acceptor.close(ec);
        impl_->signals.cancel(ec);
        impl_->ioc.stop();
    });
    waitForShutdown();
}

}  // namespace korvex::http
