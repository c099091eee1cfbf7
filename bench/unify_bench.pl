% The unification rows of bench_inference, run by SWI-Prolog in the same
% benchmark run. The benchmark writes the terms file (stored(Name, Term) and
% question(Name, Term) facts of the same shapes as its own terms) and calls
%
%   swipl -q bench/unify_bench.pl TERMS_FILE NAME COUNT
%
% which prints the seconds that COUNT unifications of question NAME with
% stored NAME took, each undone again (\+ \+), less the seconds of the same
% loop with the goal true, so that only the unification is counted.
:- initialization(main, main).

loop(N, Goal) :- ( between(1, N, _), \+ \+ call(Goal), fail ; true ).

seconds(N, Goal, T) :-
    statistics(cputime, T0), loop(N, Goal), statistics(cputime, T1), T is T1 - T0.

main :-
    current_prolog_flag(argv, [File, NameA, CountA]),
    consult(File),
    atom_string(Name, NameA), atom_number(CountA, N),
    stored(Name, S), question(Name, Q),
    ( S = Q -> true ; format(user_error, "the terms do not unify~n", []), halt(1) ),
    seconds(N, S = Q, TU),
    seconds(N, true, TE),
    T is max(TU - TE, 0.000001),
    format("~6f~n", [T]).
