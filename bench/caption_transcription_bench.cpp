// Transcribing a minute of recorded speech: Kelvoran's whole run (decoding the AAC track,
// converting it to 16 kHz and recognizing it) beside pocketsphinx_continuous on the same
// speech as a 16 kHz WAV file with the same model. Both load the model in every run.
#include "platform/ffmpeg/ffmpeg_media_readers.h"
#include "platform/pocketsphinx/pocketsphinx_recognizer.h"
#include "video/on_device_transcriber.h"

#include <QDir>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr double speechSeconds = 60;

bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A minute of flite speech with short pauses, as 16 kHz WAV and as a recorder's AAC track.
struct Speech {
    QTemporaryDir dir;
    QString wav;
    QString m4a;

    Speech()
    {
        const QStringList sentences{
            "Open the settings window and choose a new folder for your recordings.",
            "The quick brown fox jumps over the lazy dog.",
            "Click the record button, then select the part of the screen you want to share.",
            "When you are done, press stop and the video opens in the editor.",
        };
        QStringList parts;
        const QString pause = dir.filePath("pause.wav");
        run("sox", {"-n", "-r", "16000", "-c", "1", "-b", "16", pause, "trim", "0", "0.8"});
        for (qsizetype i = 0; i < sentences.size(); ++i) {
            const QString file = dir.filePath(QString("s%1.wav").arg(i));
            run("flite", {"-voice", "rms", "-t", sentences[i], "-o", file});
            parts << file << pause;
        }
        QStringList repeated;
        for (int i = 0; i < 8; ++i)
            repeated += parts;
        const QString longer = dir.filePath("longer.wav");
        run("sox", repeated + QStringList{longer});
        wav = dir.filePath("speech.wav");
        run("sox", {longer, wav, "trim", "0", QString::number(speechSeconds)});
        m4a = dir.filePath("speech.m4a");
        run("ffmpeg", {"-v", "error", "-y", "-i", wav, "-ar", "48000", "-c:a", "aac", "-b:a", "96k", m4a});
    }
};

Speech& speech()
{
    static Speech made;
    return made;
}

void KelvoranTranscription(benchmark::State& state)
{
    PocketsphinxRecognizer recognizer;
    FfmpegMediaReaders readers;
    size_t captions = 0;
    for (auto _ : state)
        captions = OnDeviceTranscriber::transcribeFile(recognizer, readers, speech().m4a, "en_US", 0).size();
    if (captions == 0)
        state.SkipWithError("nothing was transcribed");
    state.counters["realTimeFactor"] =
        benchmark::Counter(speechSeconds * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["captions"] = double(captions);
}
BENCHMARK(KelvoranTranscription)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

void PocketsphinxContinuous(benchmark::State& state)
{
    const QString models = PocketsphinxRecognizer::defaultModelRoot() + "/en-us/";
    const QStringList arguments{"-infile", speech().wav,     "-hmm",  models + "en-us",
                                "-lm",     models + "en-us.lm.bin", "-dict", models + "cmudict-en-us.dict"};
    for (auto _ : state)
        if (!run("pocketsphinx_continuous", arguments))
            state.SkipWithError("pocketsphinx_continuous failed");
    state.counters["realTimeFactor"] =
        benchmark::Counter(speechSeconds * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(PocketsphinxContinuous)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

} // namespace
