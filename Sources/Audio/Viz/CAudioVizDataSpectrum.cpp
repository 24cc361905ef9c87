#include "Audio/Viz/CAudioVizDataSpectrum.h"

#include "Audio/Viz/CAudioVizSpareList.h"
#include "Audio/Viz/CAudioVizValuePool.h"
#include "Core/Allocator.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/COutputStream.h"
#include "Core/CPosInputStream.h"
#include "Core/CString.h"

#include <cstring>

namespace zul {

namespace {

// The values travel as one block of little-endian doubles.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "values are written in the host's byte order");

// Whether count values can follow in the stream. Streams that cannot tell
// their size are read from and fail on their own when they run short.
bool valuesFit(CInputStream& stream, int32_t count)
{
    if (count < 0)
        return false;
    auto* positioned = dynamic_cast<CPosInputStream*>(&stream);
    int64_t position = 0;
    int64_t size = 0;
    if (!positioned)
        return true;
    CError* error = positioned->getPosition(position);
    error = error ? error : positioned->getSize(size);
    if (error) {
        CError::logAndDelete(error);
        return true;
    }
    return int64_t(count) * int64_t(sizeof(double)) <= size - position;
}

// The stream's own short-read report for bytes that are not there.
CError* shortRead(CInputStream& stream, int32_t count)
{
    const int64_t bytes = int64_t(count) * int64_t(sizeof(double));
    const int32_t asked = count < 0 ? -1 : bytes > INT32_MAX ? INT32_MAX : static_cast<int32_t>(bytes);
    if (CError* error = stream.consume(asked))
        return error;
    return ZUL_ERROR(CString(), "@zulstr_CAudioVizDataSpectrum_load_BadCount Invalid spectrum value count %1.",
                     CString::fromInt(count));
}

// Items with values of their own hold up to 128 KiB each, so fewer are kept.
CAudioVizSpareList& bareSpares()
{
    static CAudioVizSpareList list(64);
    return list;
}

CAudioVizSpareList& filledSpares()
{
    static CAudioVizSpareList list(16);
    return list;
}

CAudioVizDataSpectrum* takeFrom(CAudioVizSpareList& list)
{
    return static_cast<CAudioVizDataSpectrum*>(list.take());
}

} // namespace

CAudioVizDataSpectrum* CAudioVizDataSpectrum::create()
{
    if (CAudioVizDataSpectrum* kept = takeFrom(bareSpares()))
        return kept;
    return new CAudioVizDataSpectrum;
}

CAudioVizDataSpectrum* CAudioVizDataSpectrum::createReader()
{
    if (CAudioVizDataSpectrum* kept = takeFrom(filledSpares()))
        return kept;
    return create();
}

// Pooled values go back to their pool now: the pool's producer may go
// before the item is taken again.
void CAudioVizDataSpectrum::dispose()
{
    if (m_pool)
        releaseValues();
    CAudioVizSpareList& list = m_values != m_inline ? filledSpares() : bareSpares();
    if (!list.keep(this))
        delete this;
}

CAudioVizDataSpectrum::~CAudioVizDataSpectrum()
{
    releaseValues();
}

void CAudioVizDataSpectrum::releaseValues()
{
    if (m_pool) {
        m_pool->giveBack(m_values);
        m_pool->release();
        m_pool = nullptr;
    } else if (m_values != m_inline) {
        freeBlock(m_values);
    }
    m_values = m_inline;
    m_count = 0;
}

bool CAudioVizDataSpectrum::allocateValues(int32_t count)
{
    releaseValues();
    if (count < 0)
        return false;
    if (count > kInlineValues) {
        void* block = allocBlock(static_cast<uint32_t>(count) * sizeof(double));
        if (!block)
            return false;
        m_values = static_cast<double*>(block);
    }
    m_count = count;
    return true;
}

bool CAudioVizDataSpectrum::resizeValues(int32_t count)
{
    if (count == m_count && !m_pool)
        return true;
    return allocateValues(count);
}

bool CAudioVizDataSpectrum::assignFrom(const CAudioVizDataSpectrum& source)
{
    if (&source == this)
        return true;
    copyHeader(source);
    sampleRate = source.sampleRate;
    fftLength = source.fftLength;
    mode = source.mode;
    duration = source.duration;
    if (!resizeValues(source.m_count))
        return false;
    if (source.m_count > 0)
        std::memcpy(m_values, source.m_values, sizeof(double) * static_cast<size_t>(source.m_count));
    return true;
}

bool CAudioVizDataSpectrum::takePooledValues(CAudioVizValuePool& pool, int32_t count)
{
    releaseValues();
    if (count < 0 || count > pool.valueCount())
        return false;
    double* block = pool.takeBlock();
    if (!block)
        return false;
    pool.addRef();
    m_pool = &pool;
    m_values = block;
    m_count = count;
    return true;
}

bool CAudioVizDataSpectrum::allocateLike(const CAudioVizDataSpectrum& source, int32_t count)
{
    // A pooled frame's copy is made on the audio thread: it shares the pool's
    // bound rather than asking the heap when the pool is out of blocks.
    if (source.m_pool && count > kInlineValues)
        return takePooledValues(*source.m_pool, count);
    return allocateValues(count);
}

CError* CAudioVizDataSpectrum::save(COutputStream& stream) const
{
    CError* error = CAudioVizData::save(stream);
    error = error ? error : stream.writeInt(m_count);
    if (!error && m_count > 0)
        error = stream.write(m_values, m_count * static_cast<int32_t>(sizeof(double)));
    error = error ? error : stream.writeDouble(sampleRate);
    error = error ? error : stream.writeInt(fftLength);
    error = error ? error : stream.writeInt(mode);
    error = error ? error : stream.writeDouble(duration);
    return ZUL_ERROR_PASS(error, CString());
}

CError* CAudioVizDataSpectrum::load(CInputStream& stream)
{
    int32_t count = 0;
    CError* error = CAudioVizData::load(stream);
    error = error ? error : stream.readInt(count);
    if (!error && !valuesFit(stream, count))
        error = shortRead(stream, count);
    if (!error && !resizeValues(count))
        error = ZUL_ERROR(CString(), "@zulstr_CAudioVizDataSpectrum_load_OutOfMemory Unable to allocate %1 values.",
                          CString::fromInt(count));
    if (!error && count > 0)
        error = stream.read(m_values, count * static_cast<int32_t>(sizeof(double)));
    error = error ? error : stream.readDouble(sampleRate);
    error = error ? error : stream.readInt(fftLength);
    error = error ? error : stream.readInt(mode);
    error = error ? error : stream.readDouble(duration);
    return ZUL_ERROR_PASS(error, CString());
}

CAudioVizDataSpectrum* CAudioVizDataSpectrum::copyOf(const CAudioVizDataSpectrum& source)
{
    auto* copy = create();
    if (!copy)
        return nullptr;
    if (!copy->allocateLike(source, source.m_count)) {
        delete copy;
        return nullptr;
    }
    copy->copyHeader(source);
    if (source.m_count > 0)
        std::memcpy(copy->m_values, source.m_values, sizeof(double) * static_cast<size_t>(source.m_count));
    copy->sampleRate = source.sampleRate;
    copy->fftLength = source.fftLength;
    copy->mode = source.mode;
    copy->duration = source.duration;
    return copy;
}

} // namespace zul
