#include "platform/pocketsphinx/pocketsphinx_recognizer.h"

#include "model/kelv_error.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

#include <algorithm>
#include <mutex>

namespace {

// The three pieces of one installed language.
struct LanguageModel {
    QString locale; // "en_US"
    QString acoustic;
    QString languageModel;
    QString dictionary;
};

// "en-us" → "en_US"; empty for a name that names no locale.
QString localeOfFolder(const QString& name)
{
    const QStringList parts = name.split(u'-');
    if (parts.size() != 2 || parts[0].size() < 2 || parts[1].size() != 2)
        return {};
    const QString identifier = parts[0].toLower() + u'_' + parts[1].toUpper();
    return QLocale(identifier).language() == QLocale::C ? QString() : identifier;
}

QByteArray headOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(4096) : QByteArray();
}

// Pocketsphinx ends the whole process when a model file turns out broken, so the pieces are
// checked before it is given them: each present, and the two it reads first of the right kind.
bool isComplete(const LanguageModel& model)
{
    for (const char* piece : {"means", "variances", "transition_matrices", "noisedict", "feat.params"})
        if (QFileInfo(model.acoustic + u'/' + QLatin1String(piece)).size() <= 0)
            return false;
    if (QFileInfo(model.acoustic + "/sendump").size() <= 0 && QFileInfo(model.acoustic + "/mixture_weights").size() <= 0)
        return false;
    const QByteArray definition = headOf(model.acoustic + "/mdef");
    const QByteArray language = headOf(model.languageModel);
    return (definition.startsWith("BMDF") || definition.startsWith("0.3")) &&
           (language.startsWith("Trie Language Model") || language.contains("\\data\\")) &&
           QFileInfo(model.dictionary).size() > 0;
}

struct Installed {
    QList<LanguageModel> complete;
    bool anyFolder = false; // a language folder exists, complete or not
};

Installed installedModels(const QString& root)
{
    Installed found;
    const QDir dir(root);
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString locale = localeOfFolder(name);
        if (locale.isEmpty())
            continue;
        found.anyFolder = true;
        const QDir language(dir.filePath(name));
        const LanguageModel model{locale, language.filePath(name), language.filePath(name + ".lm.bin"),
                                  language.filePath("cmudict-" + name + ".dict")};
        if (isComplete(model))
            found.complete.append(model);
    }
    return found;
}

// Pocketsphinx writes its progress to the standard error unless told not to; Kelvoran keeps
// no log.
void silenceLogging()
{
    static std::once_flag once;
    std::call_once(once, [] { err_set_logfp(nullptr); });
}

// Markers and noises the decoder puts between words: "<s>", "</s>", "<sil>", "[NOISE]".
bool isFiller(const char* word)
{
    return !word || word[0] == '\0' || word[0] == '<' || word[0] == '[' || word[0] == '+';
}

// "read(2)" → "read": the decoder names a word's other pronunciations so.
QString plainWord(const char* word)
{
    QString text = QString::fromUtf8(word);
    if (text.endsWith(u')')) {
        const qsizetype open = text.lastIndexOf(u'(');
        if (open > 0)
            text.truncate(open);
    }
    return text;
}

class PocketsphinxStream final : public SpeechStream {
public:
    explicit PocketsphinxStream(const LanguageModel& model)
    {
        const QByteArray hmm = QFile::encodeName(model.acoustic);
        const QByteArray lm = QFile::encodeName(model.languageModel);
        const QByteArray dict = QFile::encodeName(model.dictionary);
        config_ = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-lm", lm.constData(), "-dict",
                              dict.constData(), nullptr);
        if (config_)
            decoder_ = ps_init(config_);
        if (!decoder_ || ps_start_utt(decoder_) < 0)
            throw KelvError(QStringLiteral("The speech model for %1 could not be loaded.")
                                .arg(QLocale::languageToString(QLocale(model.locale).language())));
        frameRate_ = std::max(1, int(cmd_ln_int32_r(config_, "-frate")));
        sampleRate_ = int(cmd_ln_float32_r(config_, "-samprate"));
    }
    ~PocketsphinxStream() override
    {
        if (decoder_)
            ps_free(decoder_);
        if (config_)
            cmd_ln_free_r(config_);
    }

    QList<SpeechResult> feed(std::span<const std::int16_t> samples) override
    {
        QList<SpeechResult> results;
        // The decoder tells speech from silence per call, so it is given small blocks.
        constexpr size_t block = 2048;
        const qint64 longest = qint64(PocketsphinxRecognizer::longestResult * sampleRate_);
        for (size_t first = 0; first < samples.size(); first += block) {
            const size_t count = std::min(block, samples.size() - first);
            ps_process_raw(decoder_, samples.data() + first, count, FALSE, FALSE);
            const bool inSpeech = ps_get_in_speech(decoder_);
            if (inSpeech && !speaking_) {
                speaking_ = true;
                spoken_ = 0;
            }
            if (speaking_)
                spoken_ += qint64(count);
            // A pause ends a result; so does speech going on too long without one.
            if (speaking_ && (!inSpeech || spoken_ >= longest))
                endUtterance(results, true);
        }
        return results;
    }

    QList<SpeechResult> finish() override
    {
        QList<SpeechResult> results;
        if (!finished_)
            endUtterance(results, false);
        return results;
    }

private:
    void endUtterance(QList<SpeechResult>& results, bool again)
    {
        ps_end_utt(decoder_);
        if (speaking_)
            collect(results);
        speaking_ = false;
        spoken_ = 0;
        if (again)
            ps_start_utt(decoder_);
        else
            finished_ = true;
    }

    void collect(QList<SpeechResult>& results)
    {
        SpeechResult result;
        bool spanned = false;
        for (ps_seg_t* seg = ps_seg_iter(decoder_); seg; seg = ps_seg_next(seg)) {
            int first = 0;
            int last = 0;
            ps_seg_frames(seg, &first, &last);
            const double start = double(first) / frameRate_;
            const double end = double(last + 1) / frameRate_;
            result.start = spanned ? std::min(result.start, start) : start;
            result.end = spanned ? std::max(result.end, end) : end;
            spanned = true;
            const char* word = ps_seg_word(seg);
            if (!isFiller(word))
                result.runs.append({u' ' + plainWord(word), start, end});
        }
        if (!result.runs.isEmpty())
            results.append(std::move(result));
    }

    cmd_ln_t* config_ = nullptr;
    ps_decoder_t* decoder_ = nullptr;
    int frameRate_ = 100;
    int sampleRate_ = 16000;
    bool speaking_ = false;
    bool finished_ = false;
    qint64 spoken_ = 0;
};

} // namespace

QString PocketsphinxRecognizer::defaultModelRoot()
{
    return QStringLiteral(KELVORAN_POCKETSPHINX_MODELS);
}

PocketsphinxRecognizer::PocketsphinxRecognizer(QString modelRoot) : modelRoot_(std::move(modelRoot))
{
    silenceLogging();
}

SpeechRecognizer::Availability PocketsphinxRecognizer::availability() const
{
    const Installed installed = installedModels(modelRoot_);
    if (!installed.complete.isEmpty())
        return Availability::ready;
    // A language folder with pieces missing is a broken installation, not a missing one.
    return installed.anyFolder ? Availability::unavailable : Availability::modelMissing;
}

QStringList PocketsphinxRecognizer::supportedLocales() const
{
    QStringList locales;
    for (const LanguageModel& model : installedModels(modelRoot_).complete)
        locales.append(model.locale);
    return locales;
}

std::unique_ptr<SpeechStream> PocketsphinxRecognizer::start(const QString& locale)
{
    for (const LanguageModel& model : installedModels(modelRoot_).complete)
        if (model.locale == locale)
            return std::make_unique<PocketsphinxStream>(model);
    throw KelvError(QStringLiteral("This language is not supported by on-device transcription."));
}
