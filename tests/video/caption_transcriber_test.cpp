#include "video/caption_transcriber.h"
#include "video/on_device_transcriber.h"

#include "model/kelv_error.h"
#include "model/text_characters.h"
#include "platform/audio_track_reader.h"
#include "platform/video_track_reader.h"
#include "platform/ffmpeg/ffmpeg_media_readers.h"
#include "platform/ffmpeg/ffmpeg_track_files.h"
#include "platform/pocketsphinx/pocketsphinx_recognizer.h"
#include "support/fake_speech_recognizer.h"
#include "support/run_task.h"
#include "support/test_clips.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gmock/gmock.h>

#include <atomic>

namespace {

SpeechRun run(const QString& text, double start, double end)
{
    return {text, start, end};
}

SpeechRun untimed(const QString& text)
{
    return {text, std::nullopt, std::nullopt};
}

SpeechResult result(QList<SpeechRun> runs, double start = 0, double end = 0)
{
    return {std::move(runs), start, end};
}

struct Expected {
    double start;
    double end;
    QString text;
};

// Ten runs of eight characters (a space and seven letters), all within three seconds.
SpeechResult tenShortRuns()
{
    QList<SpeechRun> runs;
    for (int i = 0; i < 10; ++i)
        runs.append(run(" word" + QString::number(i) + "ab", i * 0.3, i * 0.3 + 0.25));
    return result(runs, 0, 3);
}

// Ten one-second words from 0 to 10 s.
SpeechResult tenSlowRuns()
{
    QList<SpeechRun> runs;
    for (int i = 0; i < 10; ++i)
        runs.append(run(" w" + QString::number(i), i, i + 1));
    return result(runs, 0, 10);
}

QString joined(int from, int to)
{
    QString text;
    for (int i = from; i < to; ++i)
        text += " word" + QString::number(i) + "ab";
    return text.trimmed();
}

TEST(CaptionTranscriber, GroupsTimedWordsIntoShortCaptions)
{
    const QString family = QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");
    struct Case {
        const char* what;
        QList<SpeechResult> results;
        double offset;
        QList<Expected> captions;
    };
    const Case cases[] = {
        {"64 characters, then what would pass 70 starts a new caption",
         {tenShortRuns()},
         0,
         {{0, 2.35, joined(0, 8)}, {2.4, 2.95, joined(8, 10)}}},
        {"a caption closes once a word would end more than 4 s after its start",
         {tenSlowRuns()},
         0,
         {{0, 4, "w0 w1 w2 w3"}, {4, 8, "w4 w5 w6 w7"}, {8, 10, "w8 w9"}}},
        {"runs without times give the whole result, untrimmed",
         {result({untimed(" hello"), untimed(" world ")}, 1.5, 2.5)},
         0,
         {{1.5, 2.5, " hello world "}}},
        {"untimed runs beside timed ones are skipped",
         {result({untimed(" um"), run(" yes", 1, 2)}, 0, 3)},
         0,
         {{1, 2, "yes"}}},
        {"a caption never spans two results",
         {result({run(" one", 0, 0.5)}, 0, 0.5), result({run(" two", 0.6, 1)}, 0.6, 1)},
         0,
         {{0, 0.5, "one"}, {0.6, 1, "two"}}},
        {"a word longer than the limits is a caption of its own",
         {result({run(" a", 0, 0.1), run(" " + QString(75, u'x'), 0.2, 5.5), run(" b", 5.6, 5.8)}, 0, 6)},
         0,
         {{0, 0.1, "a"}, {0.2, 5.5, QString(75, u'x')}, {5.6, 5.8, "b"}}},
        {"blank and inverted captions are dropped",
         {result({run("   ", 0, 1)}, 0, 1), result({run(" late", 5, 3)}, 5, 3), result({}, 2, 2),
          result({run(" kept", 6, 7)}, 6, 7)},
         0,
         {{6, 7, "kept"}}},
        {"the offset moves every caption, also onto valid times",
         {result({run(" early", -2, -1)}, -2, -1), tenSlowRuns()},
         3,
         {{1, 2, "early"}, {3, 7, "w0 w1 w2 w3"}, {7, 11, "w4 w5 w6 w7"}, {11, 13, "w8 w9"}}},
        {"captions come out ordered by start",
         {result({run(" second", 4, 5)}, 4, 5), result({run(" first", 1, 2)}, 1, 2)},
         0,
         {{1, 2, "first"}, {4, 5, "second"}}},
        {"an emoji counts as one character",
         {result({run(" " + QString(67, u'e'), 0, 1), run(" " + family, 1, 2)}, 0, 2)},
         0,
         {{0, 2, QString(67, u'e') + " " + family}}},
    };
    for (const Case& c : cases) {
        const QList<VideoCaption> captions = CaptionTranscriber::captions(c.results, c.offset);
        ASSERT_EQ(captions.size(), c.captions.size()) << c.what;
        for (qsizetype i = 0; i < captions.size(); ++i) {
            EXPECT_NEAR(captions[i].start, c.captions[i].start, 1e-9) << c.what << " #" << i;
            EXPECT_NEAR(captions[i].end, c.captions[i].end, 1e-9) << c.what << " #" << i;
            EXPECT_EQ(captions[i].text, c.captions[i].text) << c.what << " #" << i;
            EXPECT_FALSE(captions[i].id.isNull()) << c.what;
        }
    }
}

TEST(CaptionTranscriber, FindsTheSupportedLocaleOfTheSameLanguage)
{
    const QStringList supported{"de_AT", "en_US"};
    struct Case {
        const char* requested;
        std::optional<QString> chosen;
    };
    const Case cases[] = {
        {"en_US", "en_US"}, {"en-US", "en_US"}, {"en_GB", "en_US"}, {"en", "en_US"},       {"de_DE", "de_AT"},
        {"fr_FR", {}},      {"C", {}},          {"", {}},           {"zz_ZZ", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CaptionTranscriber::equivalentLocale(supported, c.requested), c.chosen) << c.requested;
}

class TranscriberFiles : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }

    // A tone-free track of `seconds`, written as the recorder writes its audio.
    QString silence(double seconds)
    {
        const QString file = path("silence.m4a");
        EXPECT_TRUE(TestClips::writeAudio(file, TestClips::AudioClip{seconds, 48000, 1, {}}, files));
        return file;
    }

    // `sentences` spoken by flite, a second apart, stored as the recorder stores its audio.
    // Gives the length in seconds through `seconds`.
    QString speech(const QStringList& sentences, double* seconds = nullptr)
    {
        std::vector<float> samples;
        for (qsizetype i = 0; i < sentences.size(); ++i) {
            const QString wav = path(QString("sentence%1.wav").arg(i));
            QProcess flite;
            flite.start("flite", {"-voice", "rms", "-t", sentences[i], "-o", wav});
            EXPECT_TRUE(flite.waitForFinished(120000) && flite.exitCode() == 0) << "flite did not speak";
            // Kelvoran's readers take recorded tracks only, so ffmpeg turns the WAV into samples.
            QProcess ffmpeg;
            ffmpeg.start("ffmpeg", {"-v", "error", "-nostdin", "-i", wav, "-f", "f32le", "-ac", "1", "-ar", "48000", "-"});
            EXPECT_TRUE(ffmpeg.waitForFinished(120000) && ffmpeg.exitCode() == 0) << "ffmpeg did not read the speech";
            const QByteArray decoded = ffmpeg.readAllStandardOutput();
            const auto* first = reinterpret_cast<const float*>(decoded.constData());
            samples.insert(samples.end(), first, first + decoded.size() / qsizetype(sizeof(float)));
            samples.insert(samples.end(), 48000, 0.0f);
        }
        const QString file = path("speech.m4a");
        EXPECT_TRUE(TestClips::writeAudio(file, samples, 48000, files));
        if (seconds)
            *seconds = double(samples.size()) / 48000;
        return file;
    }

    QTemporaryDir dir;
    FfmpegTrackFiles files;
    FfmpegMediaReaders readers;
    PocketsphinxRecognizer recognizer;
};

QStringList wordsOf(const QString& text)
{
    return text.toLower().remove(QRegularExpression("[^a-z ]")).split(u' ', Qt::SkipEmptyParts);
}

TEST_F(TranscriberFiles, RecordedSpeechBecomesShortTimedCaptionsOnTheRecordingsClock)
{
    const QStringList sentences{"The quick brown fox jumps over the lazy dog.",
                                "Please open the settings window and choose a new folder for your recordings."};
    double seconds = 0;
    const QString audio = speech(sentences, &seconds);
    OnDeviceTranscriber transcriber(recognizer, readers);
    ASSERT_EQ(transcriber.availabilityProblem(), std::nullopt);
    const double offset = 12.5;
    const QList<VideoCaption> captions = runTask(transcriber.transcribe(audio, "en_US", offset), 300000);

    ASSERT_GE(captions.size(), 3) << "the second sentence is longer than one caption may last";
    QStringList heard;
    double previousStart = -1;
    for (const VideoCaption& caption : captions) {
        heard += wordsOf(caption.text);
        EXPECT_GT(caption.start, previousStart) << caption.text.toStdString();
        previousStart = caption.start;
        EXPECT_GE(caption.start, offset);
        EXPECT_GT(caption.end, caption.start);
        EXPECT_LE(caption.end, offset + seconds + 0.05);
        EXPECT_LE(caption.end - caption.start, CaptionTranscriber::longestSpan + 1e-9);
        EXPECT_LE(TextCharacters::count(caption.text), CaptionTranscriber::longestText);
        EXPECT_EQ(caption.text, caption.text.trimmed());
    }
    const QStringList spoken = wordsOf(sentences.join(u' '));
    int found = 0;
    for (const QString& word : spoken)
        found += heard.contains(word) ? 1 : 0;
    EXPECT_GE(found, spoken.size() * 3 / 4) << heard.join(u' ').toStdString();
    // The first sentence ends before the pause; its words are captioned before the second's.
    EXPECT_LT(captions.first().start, offset + 1.0);
}

TEST_F(TranscriberFiles, SilenceGivesNoCaptions)
{
    OnDeviceTranscriber transcriber(recognizer, readers);
    EXPECT_TRUE(runTask(transcriber.transcribe(silence(3), "en_US", 0), 120000).isEmpty());
}

// Counts what the readers it opens deliver.
class CountingReaders final : public MediaReaders {
public:
    explicit CountingReaders(MediaReaders& inner) : inner_(inner) {}
    std::unique_ptr<VideoTrackReader> openVideo(const QString& path) override { return inner_.openVideo(path); }
    std::unique_ptr<AudioTrackReader> openAudio(const QString& path, AudioReadFormat format) override
    {
        return std::make_unique<Counting>(inner_.openAudio(path, format), reads);
    }
    std::atomic<int> reads = 0;

private:
    class Counting final : public AudioTrackReader {
    public:
        Counting(std::unique_ptr<AudioTrackReader> inner, std::atomic<int>& reads)
            : inner_(std::move(inner)), reads_(reads)
        {
        }
        int sampleRate() const override { return inner_->sampleRate(); }
        int channels() const override { return inner_->channels(); }
        double duration() const override { return inner_->duration(); }
        std::optional<AudioBuffer> next() override
        {
            ++reads_;
            return inner_->next();
        }
        void seek(double seconds) override { inner_->seek(seconds); }

    private:
        std::unique_ptr<AudioTrackReader> inner_;
        std::atomic<int>& reads_;
    };
    MediaReaders& inner_;
};

TEST_F(TranscriberFiles, ACancelledTranscriptionStopsPartWay)
{
    QStringList sentences;
    for (int i = 0; i < 6; ++i)
        sentences << "Please open the settings window and choose a new folder for your recordings.";
    double seconds = 0;
    const QString audio = speech(sentences, &seconds);
    CountingReaders counting(readers);
    OnDeviceTranscriber transcriber(recognizer, counting);
    const Task<QList<VideoCaption>> task = transcriber.transcribe(audio, "en_US", 0);
    while (counting.reads < 20 && !task.isDone())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    ASSERT_FALSE(task.isDone());
    task.cancel();
    ASSERT_TRUE(waitUntilDone(task, 120000));
    EXPECT_THROW(task.result(), TaskCancelled);
    // Each read is one AAC frame of 1024 samples; a run to the end would read them all.
    EXPECT_LT(counting.reads, int(seconds * 48000 / 1024) / 2);
}

TEST_F(TranscriberFiles, FailuresGiveTheirSentences)
{
    QFile notMedia(path("notes.m4a"));
    ASSERT_TRUE(notMedia.open(QIODevice::WriteOnly));
    notMedia.write("these are words, not sound");
    notMedia.close();
    QString readerSentence;
    try {
        readers.openAudio(notMedia.fileName());
    } catch (const KelvError& error) {
        readerSentence = error.message();
    }
    ASSERT_FALSE(readerSentence.isEmpty());

    OnDeviceTranscriber transcriber(recognizer, readers);
    struct Case {
        const char* what;
        QString audio;
        const char* locale;
        QString sentence;
    };
    const Case cases[] = {
        {"a language without a model", silence(1), "de_DE", "This language is not supported by on-device transcription."},
        {"no locale at all", silence(1), "C", "This language is not supported by on-device transcription."},
        {"a file that is no sound", notMedia.fileName(), "en_US", readerSentence},
        {"a missing file", path("gone.m4a"), "en_US", {}},
    };
    for (const Case& c : cases) {
        const Task<QList<VideoCaption>> task = transcriber.transcribe(c.audio, c.locale, 0);
        ASSERT_TRUE(waitUntilDone(task, 120000)) << c.what;
        const QString failure = failureOf(task);
        if (c.sentence.isEmpty())
            EXPECT_FALSE(failure.isEmpty()) << c.what;
        else
            EXPECT_EQ(failure, c.sentence) << c.what;
    }
}

TEST_F(TranscriberFiles, AvailabilityFollowsTheRecognizer)
{
    const QString audio = silence(1);
    struct Case {
        SpeechRecognizer::Availability availability;
        std::optional<QString> problem;
    };
    const Case cases[] = {
        {SpeechRecognizer::Availability::ready, std::nullopt},
        {SpeechRecognizer::Availability::modelMissing,
         "Automatic captions require the speech model. Install pocketsphinx-en-us with your package manager."},
        {SpeechRecognizer::Availability::unavailable, "On-device speech transcription is unavailable on this computer."},
    };
    for (const Case& c : cases) {
        FakeSpeechRecognizer fake;
        fake.available = c.availability;
        fake.results = {result({run(" hello", 0.2, 0.6)}, 0.2, 0.6)};
        OnDeviceTranscriber transcriber(fake, readers);
        EXPECT_EQ(transcriber.availabilityProblem(), c.problem);
        const Task<QList<VideoCaption>> task = transcriber.transcribe(audio, "en_US", 2);
        ASSERT_TRUE(waitUntilDone(task, 60000));
        if (c.problem) {
            EXPECT_EQ(failureOf(task), *c.problem);
            EXPECT_EQ(fake.samplesFed, 0) << "nothing is transcribed without a model";
        } else {
            const QList<VideoCaption> captions = task.result();
            ASSERT_EQ(captions.size(), 1);
            EXPECT_EQ(captions[0].text, "hello");
            EXPECT_NEAR(captions[0].start, 2.2, 0.05);
            EXPECT_NEAR(fake.samplesFed, 16000, 1600) << "the track is fed whole at the recognizer's rate";
        }
    }
}

TEST(PocketsphinxRecognizer, ListsTheCompleteModelsItFinds)
{
    QTemporaryDir root;
    auto write = [&root](const QString& name, const QByteArray& bytes) {
        QDir(root.path()).mkpath(QFileInfo(root.filePath(name)).path());
        QFile file(root.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    EXPECT_EQ(PocketsphinxRecognizer(root.filePath("nothing")).availability(),
              SpeechRecognizer::Availability::modelMissing);
    ASSERT_TRUE(QDir(root.path()).mkpath("notes"));
    EXPECT_EQ(PocketsphinxRecognizer(root.path()).availability(), SpeechRecognizer::Availability::modelMissing);

    // Empty files where the model belongs are a broken installation: never handed to the
    // decoder, which would end the process over them.
    for (const char* piece : {"mdef", "means", "variances", "transition_matrices", "noisedict", "feat.params", "sendump"})
        ASSERT_TRUE(write(QString("en-gb/en-gb/") + piece, {}));
    ASSERT_TRUE(write("en-gb/en-gb.lm.bin", {}) && write("en-gb/cmudict-en-gb.dict", {}));
    PocketsphinxRecognizer broken(root.path());
    EXPECT_EQ(broken.availability(), SpeechRecognizer::Availability::unavailable);
    EXPECT_TRUE(broken.supportedLocales().isEmpty());
    EXPECT_THROW(broken.start("en_GB"), KelvError);

    for (const char* piece : {"means", "variances", "transition_matrices", "noisedict", "feat.params", "sendump"})
        ASSERT_TRUE(write(QString("en-gb/en-gb/") + piece, "x"));
    ASSERT_TRUE(write("en-gb/en-gb/mdef", "BMDF") && write("en-gb/cmudict-en-gb.dict", "a AH\n"));
    EXPECT_EQ(PocketsphinxRecognizer(root.path()).availability(), SpeechRecognizer::Availability::unavailable)
        << "a language model that is none";
    ASSERT_TRUE(write("en-gb/en-gb.lm.bin", "Trie Language Model"));
    PocketsphinxRecognizer complete(root.path());
    EXPECT_EQ(complete.availability(), SpeechRecognizer::Availability::ready);
    EXPECT_EQ(complete.supportedLocales(), QStringList{"en_GB"});
    EXPECT_THROW(complete.start("de_DE"), KelvError);

    PocketsphinxRecognizer installed;
    EXPECT_EQ(installed.availability(), SpeechRecognizer::Availability::ready);
    EXPECT_TRUE(installed.supportedLocales().contains("en_US"));
}

} // namespace
