// Runs a real batch through the engine without a window, then measures a plain
// libjpeg-turbo decode and re-encode of the same JPEG files in memory for
// comparison (skipped with --no-reference). Times are wall and CPU seconds.
//
// batch_bench [--set FILE.glmy] [--format jpg|pict|psd|png|tif] [--quality N]
//             [--resize WxH] [--iptc DATASET=TEXT]... [--no-reference] --out DIR INPUT...

#include "core/ErrorReporter.h"
#include "engine/WatermarkingClass.h"
#include "imaging/JpegCodec.h"
#include "platform/FolderItem.h"
#include "platform/ScriptedDialogs.h"
#include "sets/StyledText.h"
#include "sets/WatermarkSetObject.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <jpeglib.h>
#include <sys/resource.h>

namespace {

struct Options {
    QString setFile;
    int format = 0;
    int quality = 60;
    QSize resize;
    IPTCDictionary iptc;
    QString out;
    QStringList inputs;
    bool reference = true;
};

struct FormatName {
    const char *name;
    int code;
};
constexpr FormatName kFormats[] = {{"jpg", 0}, {"pict", 1}, {"psd", 2}, {"png", 3}, {"tif", 4}};

int usage()
{
    std::fprintf(stderr, "usage: batch_bench [--set FILE.glmy] [--format jpg|pict|psd|png|tif] [--quality N] "
                         "[--resize WxH] [--iptc DATASET=TEXT]... [--no-reference] --out DIR INPUT...\n");
    return 2;
}

bool parse(const QStringList &args, Options &o)
{
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        auto next = [&]() -> QString { return i + 1 < args.size() ? args[++i] : QString(); };
        if (a == "--set") {
            o.setFile = next();
        } else if (a == "--format") {
            const QString f = next().toLower();
            bool known = false;
            for (const FormatName &n : kFormats)
                if (f == QLatin1String(n.name)) {
                    o.format = n.code;
                    known = true;
                }
            if (!known)
                return false;
        } else if (a == "--quality") {
            o.quality = next().toInt();
        } else if (a == "--resize") {
            const QStringList wh = next().split(u'x');
            if (wh.size() != 2)
                return false;
            o.resize = QSize(wh[0].toInt(), wh[1].toInt());
        } else if (a == "--iptc") {
            const QString kv = next();
            const qsizetype eq = kv.indexOf(u'=');
            if (eq <= 0)
                return false;
            const QString key = kv.left(eq);
            const QString value = kv.mid(eq + 1);
            // A repeated dataset (keywords) gets one line per value.
            o.iptc[key] = o.iptc.contains(key) ? o.iptc[key] + QChar(13) + value : value;
        } else if (a == "--no-reference") {
            o.reference = false;
        } else if (a == "--out") {
            o.out = next();
        } else if (a.startsWith("--")) {
            return false;
        } else {
            o.inputs << QFileInfo(a).absoluteFilePath();
        }
    }
    return !o.out.isEmpty() && !o.inputs.isEmpty();
}

WatermarkSetPtr defaultSet()
{
    auto set = std::make_shared<WatermarkSetObject>();
    auto text = std::make_shared<StyledText>();
    StyleRun run;
    run.Text = QStringLiteral("\u00A9 Glimmerlay");
    run.Size = 48;
    run.Bold = true;
    run.TextColor = QColor(255, 255, 255);
    text->AppendStyleRun(run);
    set->setText(text);
    set->Name = QStringLiteral("Bench");
    set->Location = 8;
    set->OffSetX = 8;
    set->Scale = true;
    set->ScaleValue = 60;
    set->Effect = 3;
    set->Translucency = 60;
    return set;
}

// User and system time of every thread of the process so far.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

QStringList jpegFiles(const QStringList &inputs)
{
    QStringList files;
    auto take = [&](const QString &path) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly) && f.read(3).startsWith("\xFF\xD8\xFF"))
            files << path;
    };
    for (const QString &in : inputs) {
        if (QFileInfo(in).isDir()) {
            QDirIterator it(in, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                take(it.next());
        } else {
            take(in);
        }
    }
    return files;
}

struct ErrorJump {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

void jumpOut(j_common_ptr c)
{
    longjmp(reinterpret_cast<ErrorJump *>(c->err)->jump, 1);
}

// A plain decode to RGB and encode at the given quality, in memory.
bool decodeEncode(const QByteArray &data, int quality)
{
    jpeg_decompress_struct d{};
    jpeg_compress_struct c{};
    ErrorJump err{};
    d.err = jpeg_std_error(&err.mgr);
    c.err = &err.mgr;
    err.mgr.error_exit = jumpOut;
    // Left unfilled, as a plain decode would: zeroing it first is not work the decode needs.
    std::unique_ptr<unsigned char[]> pixels;
    unsigned char *out = nullptr;
    unsigned long outSize = 0;
    jpeg_create_decompress(&d);
    jpeg_create_compress(&c);
    bool ok = false;
    if (setjmp(err.jump) == 0) {
        jpeg_mem_src(&d, reinterpret_cast<const unsigned char *>(data.constData()), (unsigned long)data.size());
        jpeg_read_header(&d, TRUE);
        // Refused as the engine refuses it: no allocation sized by a hostile header.
        if (!JpegImporter::plausibleSize(d.image_width, d.image_height, data.size()))
            longjmp(err.jump, 1);
        d.out_color_space = JCS_RGB;
        jpeg_start_decompress(&d);
        const size_t stride = size_t(d.output_width) * 3;
        pixels = std::make_unique_for_overwrite<unsigned char[]>(stride * d.output_height);
        while (d.output_scanline < d.output_height) {
            JSAMPROW row = pixels.get() + stride * d.output_scanline;
            jpeg_read_scanlines(&d, &row, 1);
        }
        jpeg_finish_decompress(&d);

        jpeg_mem_dest(&c, &out, &outSize);
        c.image_width = d.output_width;
        c.image_height = d.output_height;
        c.input_components = 3;
        c.in_color_space = JCS_RGB;
        jpeg_set_defaults(&c);
        jpeg_set_quality(&c, quality, TRUE);
        jpeg_start_compress(&c, TRUE);
        while (c.next_scanline < c.image_height) {
            JSAMPROW row = pixels.get() + stride * c.next_scanline;
            jpeg_write_scanlines(&c, &row, 1);
        }
        jpeg_finish_compress(&c);
        ok = true;
    }
    jpeg_destroy_compress(&c);
    jpeg_destroy_decompress(&d);
    std::free(out);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // As in the application after a normal previous run: no diagnostic log.
    ErrorReporter::LoggingDisabled = true;
    Options o;
    if (!parse(app.arguments(), o))
        return usage();

    WatermarkingClass engine;
    engine.ApplyStartupDefaults();
    if (!o.setFile.isEmpty()) {
        auto set = std::make_shared<WatermarkSetObject>();
        if (!set->Load(FolderItem(QFileInfo(o.setFile).absoluteFilePath()))) {
            std::fprintf(stderr, "cannot read the set %s\n", qPrintable(o.setFile));
            return 1;
        }
        engine.CurrentWatermark = set;
    } else {
        engine.CurrentWatermark = defaultSet();
    }
    engine.OutPutFileFormat = o.format;
    engine.OutputJPEGQuality = o.quality;
    if (o.resize.isValid()) {
        engine.ResizeUse = true;
        engine.ResizeWidth = o.resize.width();
        engine.ResizeHeight = o.resize.height();
    }
    if (!o.iptc.isEmpty()) {
        engine.IPTCEmbed = true;
        engine.IPTCvalues = o.iptc;
    }
    QDir().mkpath(o.out);
    engine.outputfolderMain = QFileInfo(o.out).absoluteFilePath();
    *engine.inputFolderItem = o.inputs;

    // Questions of the run (a duplicate output name, a low quality) take their default answer.
    ScriptedDialogs answers;
    ScopedDialogService useAnswers(&answers);

    const int filesBefore = int(QDir(o.out).entryList(QDir::Files).size());
    int images = 0;
    QObject::connect(&engine, &WatermarkingClass::UpdateProgressBar, [&](int, int total) { images = total; });
    QEventLoop loop;
    QObject::connect(&engine, &WatermarkingClass::WatermarkingStatus, &loop, [&](int status) {
        if (status == 0)
            loop.quit();
    });
    QElapsedTimer timer;
    timer.start();
    double cpuStart = cpuSeconds();
    engine.Process();
    loop.exec();
    engine.wait();
    const double engineSeconds = timer.nsecsElapsed() / 1e9;
    const double engineCpu = cpuSeconds() - cpuStart;
    const long enginePeakKb = peakKilobytes();

    const int outputs = int(QDir(o.out).entryList(QDir::Files).size()) - filesBefore;
    const int unprocessed = engine.UnprocessedFilesOwnList().count();
    const double enginePerImage = images > 0 ? engineSeconds / images : 0.0;
    std::printf("images: %d\noutputs: %d\nunprocessed: %d\n", images, outputs, unprocessed);
    for (const UnprocessedFile &u : engine.UnprocessedFilesOwnList().rows())
        std::printf("  unprocessed %s: %s\n", qPrintable(u.path), qPrintable(u.reason));
    std::printf("engine: %.3f s wall, %.3f s CPU, %.1f ms per image\n", engineSeconds, engineCpu,
                enginePerImage * 1000.0);
    std::printf("peak memory: %.1f MB\n", enginePeakKb / 1024.0);
    if (!o.reference)
        return 0;

    const QStringList jpegs = jpegFiles(o.inputs);
    int decoded = 0;
    timer.restart();
    cpuStart = cpuSeconds();
    for (const QString &path : jpegs) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly) && decodeEncode(f.readAll(), o.quality))
            ++decoded;
    }
    const double baseSeconds = timer.nsecsElapsed() / 1e9;
    const double baseCpu = cpuSeconds() - cpuStart;
    const double basePerImage = decoded > 0 ? baseSeconds / decoded : 0.0;
    std::printf("libjpeg-turbo decode+encode in memory: %d JPEG files, %.3f s wall, %.3f s CPU, %.1f ms per image\n",
                decoded, baseSeconds, baseCpu, basePerImage * 1000.0);
    std::printf("ratio engine/libjpeg-turbo: %.2f\n", basePerImage > 0 ? enginePerImage / basePerImage : 0.0);
    return 0;
}
