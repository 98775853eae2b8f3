#include "platform/local_ai/http_answer_reader.h"

#include <gtest/gtest.h>

namespace {

using State = HttpAnswerReader::State;

// Every answer is fed whole, in pieces of three bytes, and a byte at a time: however the
// connection cuts it up, the reader comes to the same end.
TEST(HttpAnswerReader, ReadsAnswersHoweverTheyAreFramedAndCut)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        bool closeAtEnd; // the server closes the connection after the bytes
        State state;
        int status;
        QByteArray body;
    };
    const QByteArray ok = "HTTP/1.1 200 OK\r\n";
    const QByteArray chunked = ok + "Transfer-Encoding: chunked\r\n\r\n";
    const QList<Case> cases = {
        {"length", ok + "Content-Length: 5\r\n\r\nhello", false, State::complete, 200, "hello"},
        {"chunks with extensions and trailers", chunked + "5;x=y\r\nhello\r\n4\r\n you\r\n0\r\nX-Trailer: 1\r\n\r\n",
         false, State::complete, 200, "hello you"},
        {"chunks win over a length",
         ok + "Content-Length: 99\r\nTransfer-Encoding: gzip, chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n", false,
         State::complete, 200, "ok"},
        {"framed by the close", "HTTP/1.0 200 OK\r\n\r\nabc", true, State::complete, 200, "abc"},
        {"an interim answer first", "HTTP/1.1 100 Continue\r\n\r\n" + ok + "Content-Length: 2\r\n\r\nok", false,
         State::complete, 200, "ok"},
        {"bare line feeds", "HTTP/1.1 200 OK\nContent-Length: 2\n\nok", false, State::complete, 200, "ok"},
        {"no content", "HTTP/1.1 204 No Content\r\n\r\n", false, State::complete, 204, ""},
        {"an error with its text", "HTTP/1.1 500 Oops\r\nContent-Length: 2\r\n\r\n{}", false, State::complete, 500, "{}"},
        {"exactly the limit", ok + "Content-Length: 10\r\n\r\n0123456789", false, State::complete, 200, "0123456789"},
        {"chunks up to the limit", chunked + "5\r\n01234\r\n5\r\n56789\r\n0\r\n\r\n", false, State::complete, 200,
         "0123456789"},

        {"a length over the limit", ok + "Content-Length: 11\r\n\r\n", false, State::tooLarge, 200, ""},
        {"a length past any number", ok + "Content-Length: 99999999999999999999\r\n\r\n", false, State::tooLarge, 200, ""},
        {"a chunk over the limit", chunked + "b\r\n", false, State::tooLarge, 200, ""},
        {"a chunk past any number", chunked + "7fffffffffffffffffff\r\n", false, State::tooLarge, 200, ""},
        {"chunks adding up over the limit", chunked + "6\r\nabcdef\r\n6\r\nabcdef\r\n", false, State::tooLarge, 200, ""},
        {"a close-framed body over the limit", "HTTP/1.0 200 OK\r\n\r\n0123456789x", false, State::tooLarge, 200, ""},

        {"not HTTP", "SSH-2.0-OpenSSH\r\n\r\n", false, State::broken, 0, ""},
        {"cut off in the head", "HTTP/1.1 200 OK\r\nContent-", true, State::broken, 0, ""},
        {"cut off in the body", ok + "Content-Length: 10\r\n\r\nabc", true, State::broken, 200, ""},
        {"cut off in the chunks", chunked + "5\r\nhel", true, State::broken, 200, ""},
        {"two lengths", ok + "Content-Length: 2\r\nContent-Length: 3\r\n\r\nok", false, State::broken, 200, ""},
        {"a chunk size that is no number", chunked + "zz\r\n", false, State::broken, 200, ""},
        {"a chunk without its line end", chunked + "2\r\nokX\r\n", false, State::broken, 200, ""},
        {"a header line without a name", ok + ": x\r\n\r\n", false, State::broken, 200, ""},
    };
    for (const Case& c : cases) {
        for (const qsizetype piece : {c.bytes.size(), qsizetype(3), qsizetype(1)}) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            HttpAnswerReader reader(10);
            for (qsizetype at = 0; at < c.bytes.size(); at += piece)
                reader.feed(QByteArrayView(c.bytes).sliced(at, std::min(piece, c.bytes.size() - at)));
            if (c.closeAtEnd)
                reader.close();
            EXPECT_EQ(reader.state(), c.state);
            EXPECT_EQ(reader.status(), c.status);
            EXPECT_EQ(reader.takeBody(), c.body);
        }
    }
}

// A server that never ends its head, or a chunk's size line, is cut short too.
TEST(HttpAnswerReader, HeadsAndChunkLinesAreBounded)
{
    HttpAnswerReader head(10);
    head.feed("HTTP/1.1 200 OK\r\nX: ");
    const QByteArray filler(HttpAnswerReader::longestHead, 'a');
    head.feed(filler);
    EXPECT_EQ(head.state(), State::broken);

    HttpAnswerReader chunk(10);
    chunk.feed("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1");
    chunk.feed(QByteArray(2048, '0'));
    EXPECT_EQ(chunk.state(), State::broken);

    // Nothing is taken once the answer ended.
    HttpAnswerReader done(10);
    done.feed("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nokMORE");
    done.feed("AND MORE");
    EXPECT_EQ(done.state(), State::complete);
    EXPECT_EQ(done.takeBody(), "ok");
}

} // namespace
