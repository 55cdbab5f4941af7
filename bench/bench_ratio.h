#pragma once

// Times our path and the plainest way of doing the same work in the same
// run, one after the other in every iteration, so both see the same machine
// load; reports both medians, their ratio, and the median of the ratios of
// the iterations' pairs as counters.

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace velto::bench {

class RatioTimer
{
public:
    // Runs `work` and keeps its time; returns the milliseconds.
    template<typename F>
    double ours(F &&work)
    {
        return time(m_ours, work);
    }
    template<typename F>
    double reference(F &&work)
    {
        return time(m_reference, work);
    }

    // Times measured elsewhere (a child process), in milliseconds.
    void addOurs(double ms) { m_ours.push_back(ms); }
    void addReference(double ms) { m_reference.push_back(ms); }

    static double median(std::vector<double> samples)
    {
        if (samples.empty())
            return 0;
        std::sort(samples.begin(), samples.end());
        const size_t mid = samples.size() / 2;
        return samples.size() % 2 ? samples[mid] : (samples[mid - 1] + samples[mid]) / 2;
    }

    // The median of ours / reference over the iterations. A pair runs back
    // to back on the same machine state; on a machine that moves between a
    // fast and a slow state, the two medians can come from different states
    // and their ratio then says more about the machine than about the code.
    double pairedRatio() const { return median(pairRatios()); }

    const std::vector<double> &referenceTimes() const { return m_reference; }

    // The ratio of every pair, in the order they ran.
    std::vector<double> pairRatios() const
    {
        std::vector<double> ratios;
        for (size_t i = 0; i < std::min(m_ours.size(), m_reference.size()); ++i)
            if (m_reference[i] > 0)
                ratios.push_back(m_ours[i] / m_reference[i]);
        return ratios;
    }

    // Counters ours_ms, ref_ms, ratio, paired_ratio and goal on the
    // benchmark's line, and one plain line for the notes; the goal is judged
    // on the paired ratio.
    void report(benchmark::State &state, const char *what, double goal) const
    {
        const double ours = median(m_ours);
        const double ref = median(m_reference);
        const double ratio = ref > 0 ? ours / ref : 0;
        const std::vector<double> pairs = pairRatios();
        const double paired = median(pairs);
        const double low = pairs.empty() ? 0 : *std::min_element(pairs.begin(), pairs.end());
        const double high = pairs.empty() ? 0 : *std::max_element(pairs.begin(), pairs.end());
        state.counters["ours_ms"] = ours;
        state.counters["ref_ms"] = ref;
        state.counters["ratio"] = ratio;
        state.counters["paired_ratio"] = paired;
        state.counters["paired_min"] = low;
        state.counters["paired_max"] = high;
        state.counters["pairs"] = double(pairs.size());
        state.counters["goal"] = goal;
        std::printf("RATIO %-44s ours %9.2f ms  reference %9.2f ms  ratio %5.2f  paired %5.2f [%.2f-%.2f] (%zu)"
                    "  goal <= %.2f  %s\n",
                    what, ours, ref, ratio, paired, low, high, pairs.size(), goal,
                    paired <= goal ? "met" : "NOT MET");
        std::fflush(stdout);
    }

private:
    template<typename F>
    static double time(std::vector<double> &samples, F &work)
    {
        QElapsedTimer timer;
        timer.start();
        work();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        samples.push_back(ms);
        return ms;
    }

    std::vector<double> m_ours;
    std::vector<double> m_reference;
};

} // namespace velto::bench
