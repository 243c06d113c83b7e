import { ArrowDown, ArrowUp, Plus, Trash2 } from 'lucide-react';
import type { QuizQuestion, QuizQuestionType, TourDocument, TourScene } from '../../model.ts';
import {
  addOption,
  addQuestion,
  moveQuestion,
  QUESTION_TYPE_LABELS,
  questionProblem,
  quizOf,
  removeOption,
  removeQuestion,
  setCorrectOption,
  setOptionText,
  setPassThreshold,
  setQuestionType,
  setQuizEnabled,
  toggleHotspotAnswer,
  updateQuestion,
} from '../../operations/training.ts';
import type { HotspotAnswer } from '../../operations/training.ts';
import { useSession } from '../../shared/hooks.ts';
import { NumberInput, Toggle } from './fields.tsx';

const TYPES = Object.keys(QUESTION_TYPE_LABELS) as QuizQuestionType[];

/** The quiz of one room: its switch, pass mark and questions. */
export function QuizEditor({ document, scene }: { document: TourDocument; scene: TourScene }) {
  const session = useSession();
  const quiz = quizOf(scene);
  return (
    <div className="quiz-editor" data-testid="quiz-editor">
      <Toggle label={`Quiz in ${scene.name}`} checked={quiz.enabled} onChange={(v) => session.apply(setQuizEnabled(document, scene.id, v))} />
      <label className="field">
        <span>Pass mark (%)</span>
        <NumberInput label="Pass mark" min={0} max={100} value={quiz.passThreshold ?? 70} onCommit={(n) => session.apply(setPassThreshold(session.getState().document, scene.id, n))} />
      </label>
      {quiz.questions.map((q, i) => (
        <QuestionEditor key={i} document={document} scene={scene} question={q} index={i} count={quiz.questions.length} />
      ))}
      <div className="button-row">
        {TYPES.map((type) => (
          <button key={type} type="button" className="btn btn-small" onClick={() => session.apply(addQuestion(document, scene.id, type))}>
            <Plus size={14} /> {QUESTION_TYPE_LABELS[type]}
          </button>
        ))}
      </div>
    </div>
  );
}

function QuestionEditor({ document, scene, question: q, index, count }: { document: TourDocument; scene: TourScene; question: QuizQuestion; index: number; count: number }) {
  const session = useSession();
  const problem = questionProblem(q);
  const answer = (kind: HotspotAnswer, id: string) => session.apply(toggleHotspotAnswer(document, scene.id, index, kind, id));
  return (
    <fieldset className="quiz-question" aria-label={`Question ${index + 1}`}>
      <legend>Question {index + 1}</legend>
      <div className="inline-row">
        <select aria-label="Question type" value={q.type} onChange={(e) => session.apply(setQuestionType(document, scene.id, index, e.target.value as QuizQuestionType))}>
          {TYPES.map((t) => (
            <option key={t} value={t}>
              {QUESTION_TYPE_LABELS[t]}
            </option>
          ))}
        </select>
        <label className="points">
          Points <NumberInput label={`Points of question ${index + 1}`} min={0} value={q.points ?? 0} onCommit={(n) => session.apply(updateQuestion(session.getState().document, scene.id, index, { points: n }))} />
        </label>
        <button type="button" className="icon-btn" aria-label="Move question up" disabled={index === 0} onClick={() => session.apply(moveQuestion(document, scene.id, index, -1))}>
          <ArrowUp size={14} />
        </button>
        <button type="button" className="icon-btn" aria-label="Move question down" disabled={index === count - 1} onClick={() => session.apply(moveQuestion(document, scene.id, index, 1))}>
          <ArrowDown size={14} />
        </button>
        <button type="button" className="icon-btn" aria-label="Remove question" onClick={() => session.apply(removeQuestion(document, scene.id, index))}>
          <Trash2 size={14} />
        </button>
      </div>
      <input aria-label="Question" placeholder="Question" value={q.prompt} onChange={(e) => session.apply(updateQuestion(document, scene.id, index, { prompt: e.target.value }))} />
      {q.type === 'multiple-choice' && (
        <div className="quiz-options">
          {(q.options ?? []).map((o, j) => (
            <div key={j} className="inline-row">
              <input
                type="radio"
                name={`correct-${scene.id}-${index}`}
                aria-label={`Answer ${j + 1} is correct`}
                checked={o.isCorrect}
                onChange={() => session.apply(setCorrectOption(document, scene.id, index, j))}
              />
              <input aria-label={`Answer ${j + 1}`} placeholder={`Answer ${j + 1}`} value={o.text} onChange={(e) => session.apply(setOptionText(document, scene.id, index, j, e.target.value))} />
              <button type="button" className="icon-btn" aria-label={`Remove answer ${j + 1}`} onClick={() => session.apply(removeOption(document, scene.id, index, j))}>
                <Trash2 size={14} />
              </button>
            </div>
          ))}
          <button type="button" className="link-btn" onClick={() => session.apply(addOption(document, scene.id, index))}>
            <Plus size={14} /> Add answer
          </button>
        </div>
      )}
      {q.type === 'read-confirm' && (
        <label className="field">
          <span>Open this hotspot first</span>
          <select value={q.hotspotId ?? ''} onChange={(e) => answer('hotspotId', e.target.value)}>
            <option value="">None</option>
            {scene.hotspots.map((h) => (
              <option key={h.id} value={h.id}>
                {h.label}
              </option>
            ))}
          </select>
        </label>
      )}
      {q.type === 'find-correct' && (
        <div className="hotspot-answers">
          {scene.hotspots.map((h) => (
            <div key={h.id} className="inline-row">
              <span className="answer-name">{h.label}</span>
              <label>
                <input type="checkbox" checked={(q.correctHotspotIds ?? []).includes(h.id)} onChange={() => answer('correct', h.id)} /> Right
              </label>
              <label>
                <input type="checkbox" checked={(q.decoyHotspotIds ?? []).includes(h.id)} onChange={() => answer('decoy', h.id)} /> Decoy
              </label>
            </div>
          ))}
        </div>
      )}
      {q.type === 'sequence' && (
        <div className="hotspot-answers">
          {scene.hotspots.map((h) => {
            const step = (q.sequenceHotspotIds ?? []).indexOf(h.id);
            return (
              <button key={h.id} type="button" className={`pill-btn ${step >= 0 ? 'pill-on' : ''}`} onClick={() => answer('sequence', h.id)}>
                {step >= 0 ? `${step + 1}. ` : ''}
                {h.label}
              </button>
            );
          })}
        </div>
      )}
      {(q.type === 'find-correct' || q.type === 'sequence') && scene.hotspots.length === 0 && <p className="muted small">Place hotspots in this room first.</p>}
      <input aria-label="Feedback when right" placeholder="Feedback when right (optional)" value={q.feedbackCorrect ?? ''} onChange={(e) => session.apply(updateQuestion(document, scene.id, index, { feedbackCorrect: e.target.value }))} />
      <input aria-label="Feedback when wrong" placeholder="Feedback when wrong (optional)" value={q.feedbackIncorrect ?? ''} onChange={(e) => session.apply(updateQuestion(document, scene.id, index, { feedbackIncorrect: e.target.value }))} />
      {problem && <span className="field-problem">{problem}</span>}
    </fieldset>
  );
}
