// The configuration editor: CodeMirror with YAML highlighting, line numbers, search, undo, visible tabs,
// the engine's errors as lint marks and a dark look that follows the system's.
import { defaultKeymap, history, historyKeymap } from "@codemirror/commands";
import { yaml } from "@codemirror/lang-yaml";
import {
  bracketMatching, defaultHighlightStyle, foldGutter, foldKeymap, indentOnInput, syntaxHighlighting,
} from "@codemirror/language";
import { lintGutter, setDiagnostics } from "@codemirror/lint";
import { highlightSelectionMatches, search, searchKeymap } from "@codemirror/search";
import { Compartment, EditorState } from "@codemirror/state";
import { oneDark } from "@codemirror/theme-one-dark";
import {
  Decoration, EditorView, MatchDecorator, ViewPlugin, drawSelection, highlightActiveLine,
  highlightActiveLineGutter, highlightSpecialChars, keymap, lineNumbers,
} from "@codemirror/view";

// YAML takes no tabs for indentation, so the Tab key writes spaces; Esc, then Tab, leaves the editor.
const INDENT = "  ";

// A tab in the text is shown with the library's arrow, since YAML refuses it in most places.
const tabMarks = new MatchDecorator({ regexp: /\t/g, decoration: Decoration.mark({ class: "cm-highlightTab" }) });
const visibleTabs = ViewPlugin.define((view) => ({
  decorations: tabMarks.createDeco(view),
  update(update) {
    this.decorations = tabMarks.updateDeco(update, this.decorations);
  },
}), { decorations: (plugin) => plugin.decorations });

function insertIndent(view) {
  if (view.state.readOnly) return false;
  view.dispatch(view.state.replaceSelection(INDENT), { scrollIntoView: true, userEvent: "input" });
  return true;
}

const darkScheme = globalThis.matchMedia("(prefers-color-scheme: dark)");

// The editor in `parent` holding `text`, labelled by the elements `labelledBy` names; onChange runs after each change of text.
export function createEditor({ parent, text, labelledBy, describedBy, onChange }) {
  const look = new Compartment();
  const view = new EditorView({
    parent,
    state: EditorState.create({
      doc: text,
      extensions: [
        lineNumbers(), highlightActiveLineGutter(), foldGutter(), lintGutter(),
        highlightSpecialChars(), visibleTabs, history(), drawSelection(), indentOnInput(),
        syntaxHighlighting(defaultHighlightStyle, { fallback: true }), bracketMatching(),
        highlightActiveLine(), highlightSelectionMatches(), search({ top: true }), yaml(),
        EditorState.tabSize.of(2),
        keymap.of([
          { key: "Tab", run: insertIndent },
          ...defaultKeymap, ...searchKeymap, ...historyKeymap, ...foldKeymap,
        ]),
        EditorView.contentAttributes.of({
          "aria-labelledby": labelledBy, "aria-describedby": describedBy,
          spellcheck: "false", autocapitalize: "off", autocorrect: "off",
        }),
        look.of(darkScheme.matches ? oneDark : []),
        EditorView.updateListener.of((update) => {
          if (update.docChanged) onChange();
        }),
      ],
    }),
  });
  darkScheme.addEventListener("change", () => {
    view.dispatch({ effects: look.reconfigure(darkScheme.matches ? oneDark : []) });
  });

  return {
    view,
    text: () => view.state.doc.toString(),
    // The whole text replaced as a paste would replace it: one step of the undo history.
    setText(text) {
      view.dispatch({
        changes: { from: 0, to: view.state.doc.length, insert: text },
        selection: { anchor: 0 },
        userEvent: "input.paste",
        scrollIntoView: true,
      });
    },
    focusEnd() {
      view.focus();
      view.dispatch({ selection: { anchor: view.state.doc.length }, scrollIntoView: true });
    },
    // The lines the engine's message names (counted from 1), each marked whole with the message.
    markErrors(lines, message) {
      const { doc } = view.state;
      const diagnostics = lines.map((number) => {
        const line = doc.line(number);
        return { from: line.from, to: line.to, severity: "error", message, markClass: "cm-errorLine" };
      });
      view.dispatch(setDiagnostics(view.state, diagnostics));
    },
  };
}
