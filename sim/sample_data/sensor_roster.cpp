/*
 * Makes up a roster of sensors with serials, residents, memos and analysis parameters. makeSensors
 * draws everything from one RandomSource, so the order of the draws is part of the result: an
 * added or moved draw changes the values after it. The analysis kinds for the whole roster are
 * fixed and shuffled first; then each sensor gets its serial, name, memo, kind and perhaps a
 * different night window.
 */
#include "sim/sample_data/sensor_roster.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <stdexcept>
#include <utility>

#include "sim/sample_data/random_source.h"

namespace nocturna::sim {

namespace {

// Some of these hold characters whose second Shift_JIS byte is 0x5C (ソ, 表, 能), the byte
// that naive readers mistake for a backslash.
const std::array kFamilyNames = {u"佐藤", u"鈴木", u"高橋", u"田中", u"伊藤", u"渡辺",   u"山本",
                                 u"中村", u"小林", u"加藤", u"吉田", u"山田", u"佐々木", u"松本",
                                 u"井上", u"木村", u"清水", u"林",   u"斎藤", u"能登"};
const std::array kGivenNames = {u"花子", u"一郎", u"和子", u"幸子", u"節子",   u"正雄", u"清",
                                u"茂",   u"ソノ", u"トミ", u"ハル", u"勝",     u"久子", u"文子",
                                u"實",   u"キヨ", u"静江", u"孝",   u"美代子", u"敏夫"};
const std::array kWings = {u"東棟", u"西棟", u"本館", u"新館", u"表棟"};
// The three empty entries of nine leave about a third of the memos with a room but no note.
const std::array kCareNotes = {u"", u"", u"", u"転倒注意", u"夜間頻尿", u"車椅子", u"要見守り", u"ソフト食", u"難聴"};
const std::array<std::pair<const char*, const char*>, 4> kOtherWindows = {
    {{"2100", "0600"}, {"2130", "0630"}, {"1900", "0500"}, {"2200", "0700"}}};

template <typename List>
QString pick(RandomSource& random, const List& list) {
    return QString::fromUtf16(list[static_cast<std::size_t>(random.between(0, static_cast<int>(list.size()) - 1))]);
}

// Rounds each share, but gives at least one "00" from 3 sensors on and one "01" from 2 on; "02"
// fills the rest. 10 sensors give 1, 4 and 5, 3 give one of each, and a single sensor is "02".
std::vector<QString> analysisKinds(int count, RandomSource& random) {
    const int none = count >= 3 ? std::max(1, static_cast<int>(std::lround(count * 0.1))) : 0;
    const int standard = count >= 2 ? std::max(1, static_cast<int>(std::lround(count * 0.4))) : 0;
    std::vector<QString> kinds;
    kinds.insert(kinds.end(), static_cast<std::size_t>(none), QStringLiteral("00"));
    kinds.insert(kinds.end(), static_cast<std::size_t>(standard), QStringLiteral("01"));
    kinds.resize(static_cast<std::size_t>(count), QStringLiteral("02"));
    // A Fisher-Yates shuffle, so that the kinds are not grouped along the roster.
    for (int i = count - 1; i > 0; --i) {
        std::swap(kinds[static_cast<std::size_t>(i)], kinds[static_cast<std::size_t>(random.between(0, i))]);
    }
    return kinds;
}

// Tries up to 20 times for a name not yet in taken; the last try is kept even if it is a repeat.
QString residentName(RandomSource& random, std::set<QString>& taken) {
    QString name;
    // Unique while the name list lasts; a large roster repeats names, as real ones do.
    for (int attempt = 0; attempt < 20; ++attempt) {
        name = pick(random, kFamilyNames) + u' ' + pick(random, kGivenNames);
        if (taken.insert(name).second) {
            break;
        }
    }
    return name;
}

QString roomMemo(RandomSource& random) {
    if (random.percent(15)) {
        return {};
    }
    // A hundreds digit of 1 to 4 plus a number from 1 to 20: 3 and 7 make 307.
    const int room = random.between(1, 4) * 100 + random.between(1, 20);
    QString memo = pick(random, kWings) + u' ' + QString::number(room) + QStringLiteral("号室");
    const QString note = pick(random, kCareNotes);
    if (!note.isEmpty()) {
        memo += u' ' + note;
    }
    return memo;
}

}  // namespace

std::vector<SensorInfo> makeSensors(int count, std::uint64_t seed) {
    if (count < 1) {
        throw std::invalid_argument("cannot make sensors: the count must be at least 1, not " + std::to_string(count));
    }
    // Part 1 is the roster's own seed; writeSampleTree uses 2 for the sleep logs and 3 for the
    // alarms.
    RandomSource random(mixSeed(seed, 1));
    const std::vector<QString> kinds = analysisKinds(count, random);
    std::set<QString> names;
    std::vector<SensorInfo> sensors;
    sensors.reserve(static_cast<std::size_t>(count));
    long long number = random.between(1000000, 3999999);
    for (int i = 0; i < count; ++i) {
        // A step of at least 1 keeps the serials rising and so unique. 1234567 plus 20 gives
        // NS01234587, padded to 8 digits.
        number += random.between(1, 97);
        SensorInfo sensor;
        sensor.serial = QStringLiteral("NS%1").arg(number, 8, 10, QLatin1Char('0'));
        sensor.name = residentName(random, names);
        sensor.memo = roomMemo(random);
        sensor.params.analysisKnd = kinds[static_cast<std::size_t>(i)];
        if (random.percent(25)) {
            const auto& [start, end] =
                kOtherWindows[static_cast<std::size_t>(random.between(0, static_cast<int>(kOtherWindows.size()) - 1))];
            sensor.params.startTime = QString::fromLatin1(start);
            sensor.params.endTime = QString::fromLatin1(end);
        }
        sensors.push_back(std::move(sensor));
    }
    return sensors;
}

}  // namespace nocturna::sim
